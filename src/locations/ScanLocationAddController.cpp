/*
 * Turns folders the user offers (chosen in the folder chooser, picked from the recent list or the
 * photo-library items, or dropped from outside) into scan locations on the table controller, and
 * reorders rows dragged within the table. Offered paths go through refusalFor, and every refused
 * one is reported in a single locationsRefused message. Row drags are written as a QDataStream
 * list of ints under a private MIME type and read back by hand into a row move. The constructor
 * hooks the drag-and-drop callbacks into the list model and ties the title signal to row changes;
 * the destructor unhooks the callbacks.
 */
#include "locations/ScanLocationAddController.h"

#include "locations/FolderChooser.h"
#include "locations/PhotoLibraryProbe.h"
#include "locations/RowMove.h"
#include "locations/ScanLocationListModel.h"
#include "locations/ScanLocationTableViewController.h"
#include "photolibs/ContainerDetection.h"
#include "platform/PackageTypes.h"
#include "support/foundation/PathClassification.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <unistd.h>

namespace pairsift {

// writeRows, validateDrop and acceptDrop all use this one type, so a row drag is only recognised
// by a table that uses the same string.
QString ScanLocationAddController::locationIndexMimeType()
{
    return QStringLiteral("com.lanternforges.Pairsift.locationIndex");
}

// A null probe falls back to PhotoLibraryProbe::standard(). The folder chooser may be null, and
// addFolder then does nothing.
ScanLocationAddController::ScanLocationAddController(ScanLocationTableViewController& locations,
    std::shared_ptr<PhotoLibraryProbe> photoLibraries, std::shared_ptr<FolderChooser> folderChooser, QObject* parent)
    : QObject(parent)
    , m_locations(locations)
    , m_photoLibraries(photoLibraries ? std::move(photoLibraries) : PhotoLibraryProbe::standard())
    , m_folderChooser(std::move(folderChooser))
{
    // The titles say whether a library is listed, so they follow the list.
    QAbstractItemModel* model = m_locations.model();
    const auto announce = [this] { Q_EMIT photoLibraryTitlesChanged(); };
    // Each menu title depends on hasDirectory, so inserting, removing or resetting rows
    // re-announces them. Using `this` as the connection context drops these connections when this
    // object is destroyed.
    connect(model, &QAbstractItemModel::rowsInserted, this, announce);
    connect(model, &QAbstractItemModel::rowsRemoved, this, announce);
    connect(model, &QAbstractItemModel::modelReset, this, announce);

    // The callbacks capture `this` and are installed only when the model is a
    // ScanLocationListModel; the destructor clears them so the model never calls into a destroyed
    // controller.
    if (auto* listModel = qobject_cast<ScanLocationListModel*>(model)) {
        listModel->setDragAndDrop(ScanLocationListModel::DragAndDrop{
            [this](const QList<int>& rows) { return writeRows(rows); },
            [this](const QMimeData* data) { return validateDrop(data); },
            [this](const QMimeData* data, int row) { return acceptDrop(data, row); },
        });
    }
}

ScanLocationAddController::~ScanLocationAddController()
{
    if (auto* listModel = qobject_cast<ScanLocationListModel*>(m_locations.model()))
        listModel->setDragAndDrop({});
}

bool ScanLocationAddController::isIPhotoInstalled() const
{
    return m_photoLibraries->iPhotoIsInstalled();
}

bool ScanLocationAddController::isApertureInstalled() const
{
    return m_photoLibraries->apertureIsInstalled();
}

bool ScanLocationAddController::isIPhotoLibraryListed() const
{
    return isLibraryListed(m_photoLibraries->iPhotoLibraryPath());
}

bool ScanLocationAddController::isApertureLibraryListed() const
{
    return isLibraryListed(m_photoLibraries->apertureLibraryPath());
}

QString ScanLocationAddController::addIPhotoLibraryMenuItemTitle() const
{
    return libraryMenuItemTitle(QStringLiteral("iPhoto"), m_photoLibraries->iPhotoLibraryPath());
}

QString ScanLocationAddController::addApertureLibraryMenuItemTitle() const
{
    return libraryMenuItemTitle(QStringLiteral("Aperture"), m_photoLibraries->apertureLibraryPath());
}

void ScanLocationAddController::addCurrentIPhotoLibrary()
{
    const QString path = m_photoLibraries->iPhotoLibraryPath();
    // A null path means the application has no current library, and nothing is added.
    if (!path.isNull())
        addLibraryPathWithOpenPanel(path);
}

void ScanLocationAddController::addCurrentApertureLibrary()
{
    const QString path = m_photoLibraries->apertureLibraryPath();
    if (!path.isNull())
        addLibraryPathWithOpenPanel(path);
}

void ScanLocationAddController::addLibraryPathWithOpenPanel(const QString& path)
{
    // Skips refusalFor: the path goes to the table controller unchecked and is saved at once.
    m_locations.addDistinctDirectories({path});
    m_locations.saveLocationsToPrefs();
}

void ScanLocationAddController::activate()
{
    Q_EMIT photoLibraryTitlesChanged();
    m_locations.reloadData();
}

void ScanLocationAddController::addFolder()
{
    if (!m_folderChooser)
        return;
    // The chooser may call back after this controller is gone; the guard makes the enable rule
    // answer false and the completion do nothing.
    const QPointer<ScanLocationAddController> self(this);
    m_folderChooser->chooseFolders(
        QStringLiteral("Add"), startFolder(),
        [self](const QString& path, bool isDirectory) { return self && self->shouldEnablePath(path, isDirectory); },
        [self](const QStringList& chosen) {
            if (!self || chosen.isEmpty())
                return;
            // Remembered before filtering, so the chooser reopens near the last choice even when
            // that folder was refused.
            self->m_lastChosenFolder = chosen.constLast();
            // A typed path passes by the chooser's rule, and an unreadable one is enabled there.
            const QStringList paths = self->takeAcceptable(chosen);
            if (paths.isEmpty())
                return;
            self->m_locations.addDistinctDirectories(paths);
            self->m_locations.saveLocationsToPrefs();
            // Unlike addRecentLocation and drops, the chooser path saves both the locations and
            // the recent list.
            self->m_locations.addRecentDirectories(paths);
            self->m_locations.saveRecentLocationsToPrefs();
        });
}

QString ScanLocationAddController::startFolder() const
{
    // The last choice comes first, then the newest recent location. For example, if the last
    // chosen folder has since been deleted, the recent location is tried, and the home folder is
    // used if that is not a folder either.
    QStringList candidates{m_lastChosenFolder};
    if (!m_locations.recentLocations().isEmpty())
        candidates.append(m_locations.recentLocations().constLast()->path());
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return candidate;
    }
    return QDir::homePath();
}

bool ScanLocationAddController::shouldEnablePath(const QString& path, bool isDirectory) const
{
    // Names alone decide here, with no read check, so an unreadable folder is enabled and is
    // refused later by refusalFor.
    if (path.isEmpty() || !isDirectory || isSystemPath(path) || m_locations.hasDirectory(path))
        return false;
    // Whether a package named so is a photo library is its Info.plist's to say, read once it is chosen.
    return !PackageTypes::hasPackageExtension(path) || PackageTypes::hasPhotoLibraryExtension(path);
}

ScanLocationAddController::Refusal ScanLocationAddController::refusalFor(const QString& path) const
{
    const QFileInfo info(path);
    // A path that does not exist skips the kind check and, unless it is a system path or listed,
    // ends as Unreadable.
    const bool exists = !path.isEmpty() && info.exists();
    // What lies there comes first: a plain file below a system path is no folder at all.
    if (exists && (!info.isDir() || (isBundle(path) && !pairsiftingSupported(QUrl::fromLocalFile(path)))))
        return Refusal::NotAFolder;
    if (isSystemPath(path))
        return Refusal::SystemFolder;
    if (m_locations.hasDirectory(path))
        return Refusal::Listed;
    if (!exists)
        return Refusal::Unreadable;
    // A folder is read by listing it, which needs both.
    if (::access(QFile::encodeName(path).constData(), R_OK | X_OK) != 0)
        return Refusal::Unreadable;
    return Refusal::None;
}

QString ScanLocationAddController::refusalMessage(const QString& path, Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        // None falls through to the empty string; takeAcceptable never asks for it.
        break;
    case Refusal::SystemFolder:
        return tr("“%1” is a system folder and is not scanned.").arg(path);
    case Refusal::Listed:
        return tr("“%1” is already in the list.").arg(path);
    case Refusal::Unreadable:
        return tr("“%1” cannot be read.").arg(path);
    case Refusal::NotAFolder:
        return tr("“%1” is neither a folder nor a photo library.").arg(path);
    }
    return QString();
}

QStringList ScanLocationAddController::takeAcceptable(const QStringList& paths)
{
    QStringList acceptable;
    QStringList refusals;
    for (const QString& path : paths) {
        // Empty paths and repeats of an already accepted path are dropped silently. A refused path
        // that appears twice gives two identical lines.
        if (path.isEmpty() || acceptable.contains(path))
            continue;
        const Refusal refusal = refusalFor(path);
        if (refusal == Refusal::None)
            acceptable.append(path);
        else
            refusals.append(refusalMessage(path, refusal));
    }
    // The signal is emitted only when something was refused, with one sentence per line.
    if (!refusals.isEmpty())
        Q_EMIT locationsRefused(refusals.join(QLatin1Char('\n')));
    return acceptable;
}

void ScanLocationAddController::addRecentLocation(const QString& path)
{
    // The add is not saved and the recent list is not touched.
    const QStringList paths = takeAcceptable({path});
    if (!paths.isEmpty())
        m_locations.addDistinctDirectories(paths);
}

void ScanLocationAddController::clearRecentLocations()
{
    m_locations.clearRecentLocations();
}

bool ScanLocationAddController::validateMenuItem(const QString& title) const
{
    // The item's title is compared as a path, so recent-location items must be titled with the
    // path itself.
    return !m_locations.hasDirectory(title);
}

bool ScanLocationAddController::canAcceptDragForPath(const QString& path) const
{
    // Applies the same rule as takeAcceptable, but announces nothing.
    return !path.isEmpty() && refusalFor(path) == Refusal::None;
}

QMimeData* ScanLocationAddController::writeRows(const QList<int>& rows) const
{
    QByteArray archive;
    QDataStream stream(&archive, QIODevice::WriteOnly);
    // QDataStream writes the list as a quint32 count followed by each int as a qint32, which is
    // the layout acceptDrop reads by hand.
    stream << rows;
    auto* data = new QMimeData;
    data->setData(locationIndexMimeType(), archive);
    return data;
}

Qt::DropAction ScanLocationAddController::validateDrop(const QMimeData* data) const
{
    if (!data)
        return Qt::IgnoreAction;
    // A refused path is still taken, so that the user learns why it was not added.
    if (data->hasUrls())
        return droppedPaths(data).isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
    if (data->hasFormat(locationIndexMimeType()))
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

bool ScanLocationAddController::acceptDrop(const QMimeData* data, int row)
{
    if (!data)
        return false;
    if (data->hasUrls()) {
        const QStringList paths = takeAcceptable(droppedPaths(data));
        // When every path is refused, the drop fails; the reasons were already announced by
        // takeAcceptable.
        if (paths.isEmpty())
            return false;
        m_locations.addDistinctDirectories(paths);
        m_locations.addRecentDirectories(paths);
        m_locations.notifyDelegate();
        return true;
    }
    if (!data->hasFormat(locationIndexMimeType()))
        return false;
    // Read by hand: a count larger than the list is not data this table wrote, and is never allocated.
    const int rowCount = static_cast<int>(m_locations.locations().size());
    QDataStream stream(data->data(locationIndexMimeType()));
    quint32 count = 0;
    stream >> count;
    // The count is checked before any row is read. For example, with 3 listed rows a count of 5 is
    // rejected.
    if (stream.status() != QDataStream::Ok || count > static_cast<quint32>(rowCount))
        return false;
    QList<int> rows;
    // The loop stops on a short stream, and the status check after it rejects a truncated list.
    // Row values are not range-checked here; moveRowsBefore receives them as read.
    for (quint32 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        qint32 rowIndex = 0;
        stream >> rowIndex;
        rows.append(rowIndex);
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    // A negative drop row targets rowCount, so with 3 rows a drop at -1 moves the rows to the end.
    const std::optional<RowMove> move = moveRowsBefore(rowCount, rows, row < 0 ? rowCount : row);
    // A drop on a dragged row is taken, and changes nothing.
    if (!move)
        return true;
    return m_locations.applyRowMove(*move);
}

bool ScanLocationAddController::isLibraryListed(const QString& libraryPath) const
{
    // A null path counts as listed, which keeps its menu item from offering an add.
    return libraryPath.isNull() || m_locations.hasDirectory(libraryPath);
}

QString ScanLocationAddController::libraryMenuItemTitle(const QString& application, const QString& libraryPath) const
{
    const QString title = application + QStringLiteral(" Library");
    if (!isLibraryListed(libraryPath))
        return title;
    // A null or empty path gets "(doesn't exist)"; a real path already in the list gets "(already
    // added)".
    return title + (libraryPath.isEmpty() ? QStringLiteral(" (doesn't exist)") : QStringLiteral(" (already added)"));
}

QStringList ScanLocationAddController::droppedPaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // canonicalFilePath is empty for a path that does not exist, so such drops and non-local
        // URLs are skipped without a message. Resolving links also merges different spellings of
        // one folder.
        const QString path = url.isLocalFile() ? QFileInfo(url.toLocalFile()).canonicalFilePath() : QString();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace pairsift
