/*
 * Keeps the results list, its selection and the session in step. Every change to the session's
 * groups or their order goes through reload, which notes the selection, wraps the change in the
 * model's reset, then asks the view to expand the remembered groups, restores the selection and
 * refreshes the details, the marking status and the window's signals. Expand and collapse notices
 * update the session's expanded set and are gathered into one zero-interval single-shot timer, so
 * the details follow once per batch. A "prefer_files" change arrives through an observer and is
 * sent to this object's thread before it sorts again.
 */
#include "results/ResultsController.h"

#include "model/NotFound.h"
#include "model/Session.h"
#include "platform/Format.h"
#include "results/IconAndKindCache.h"
#include "results/ResultsListModel.h"
#include "results/ResultsSelectionKeys.h"
#include "results/ResultsSelectionModel.h"
#include "results/SelectionDetails.h"
#include "settings/PairsiftDefaults.h"
#include "support/foundation/ImageAndTextCellData.h"
#include "support/foundation/SizeFormatting.h"

#include <QSet>
#include <QTimer>

namespace pairsift {

// The members are built in declaration order, so m_icons has to come before m_model and m_details
// in the class, as both take a reference to the cache.
ResultsController::ResultsController(Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_icons(std::make_unique<IconAndKindCache>())
    , m_model(new ResultsListModel(session, *m_icons, this))
    , m_selectionModel(new ResultsSelectionModel(m_model, this))
    , m_details(new SelectionDetails(*m_icons, this))
    , m_shownRowsChanged(new QTimer(this))
{
    connect(m_model, &ResultsListModel::marksChanged, this, &ResultsController::updateMarkingStatus);
    connect(m_model, &ResultsListModel::sortRequested, this, &ResultsController::sortDescriptorsDidChange);
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
            &ResultsController::outlineViewSelectionDidChange);
    // A zero-interval single shot fires once control returns to the event loop, after the view has
    // sent all its expand or collapse notices for the current pass.
    m_shownRowsChanged->setSingleShot(true);
    m_shownRowsChanged->setInterval(0);
    connect(m_shownRowsChanged, &QTimer::timeout, this, [this] {
        outlineViewSelectionDidChange();
        Q_EMIT shownRowsChanged();
    });
    // The observer is called at once too, before anything is listed; a change may come from any thread.
    m_preferFilesObserver = PairsiftDefaults::observePreferFiles([this](qint64) {
        // With this object as context the call is queued when it comes from another thread and
        // runs at once on this one, so the first call during construction already finds m_details
        // built.
        QMetaObject::invokeMethod(this, [this] {
            m_details->preferFilesDidChange();
            sortAndDisplayFiles();
        });
    });
    // Gives the status properties a value before any view reads them.
    updateMarkingStatus();
}

ResultsController::~ResultsController()
{
    // After this no further "prefer_files" change reaches the observer, which captures this.
    PairsiftDefaults::unobservePreferFiles(m_preferFilesObserver);
}

void ResultsController::loadFilesFromDatabase()
{
    reload([this] {
        m_session.loadFilesFromDatabase();
        // Without a locations provider the files are sorted against an empty location list.
        m_session.sortFilesInGroupsWithLocations(m_locations ? m_locations() : QList<LocationItemPtr>());
        m_session.sortGroupsUsingDescriptor({PairsiftDefaults::sortKey(), PairsiftDefaults::sortAscending()});
    });
}

void ResultsController::displayLoadedFiles(Session::LoadedFiles loaded)
{
    // Capturing by reference is sound because reload calls the change before it returns.
    reload([&] {
        m_session.replaceLoadedFiles(std::move(loaded));
        m_session.sortGroupsUsingDescriptor({PairsiftDefaults::sortKey(), PairsiftDefaults::sortAscending()});
    });
}

void ResultsController::sortAndDisplayFiles()
{
    // The setting is already stored; the session stays in its scan order until the next load.
    if (m_reloadsHeld)
        return;
    reload([this] {
        m_session.sortFilesInGroupsWithLocations(m_locations ? m_locations() : QList<LocationItemPtr>());
        m_session.sortGroupsUsingDescriptor({PairsiftDefaults::sortKey(), PairsiftDefaults::sortAscending()});
    }, Selection::Every);
}

void ResultsController::clearResults()
{
    // Clearing first emits selectionChanged; a model reset alone clears the selection without
    // signals.
    m_selectionModel->clearSelection();
    m_model->beginReload();
    m_session.clear();
    m_model->endReload();
    outlineViewSelectionDidChange();
    updateMarkingStatus();
    triggerIsNonEmpty();
    Q_EMIT resultsReloaded();
}

void ResultsController::sortDescriptorsDidChange(int column, Qt::SortOrder order)
{
    // The check and date columns have no key and come back null, so the settings stay untouched.
    const QString key = ResultsListModel::sortKeyForColumn(column);
    if (key.isNull())
        return;
    const bool isAscending = order == Qt::AscendingOrder;
    // While reloads are held the key and direction are still stored below.
    if (!m_reloadsHeld)
        reload([&] { m_session.sortGroupsUsingDescriptor({key, isAscending}); }, Selection::Every);
    // The list also sorts when it is first shown; only a change of order is the user's to keep.
    if (key != PairsiftDefaults::sortKey())
        PairsiftDefaults::setSortKey(key);
    if (isAscending != PairsiftDefaults::sortAscending())
        PairsiftDefaults::setSortAscending(isAscending);
}

void ResultsController::reload(const std::function<void()>& change, Selection kept)
{
    // Only the digests and the paths of the selected rows matter once the session changes.
    const Item remembered = selectedItem();
    std::optional<ResultsSelectionKeys> every;
    if (kept == Selection::Every)
        every = ResultsSelectionKeys::take(*m_model, *m_selectionModel);
    m_model->beginReload();
    change();
    m_model->endReload();
    updateMarkingStatus();
    // Expanding before the selection is restored lets a restored file row be shown and scrolled
    // to.
    restoreExpandedGroups();
    if (!every) {
        selectItem(remembered);
    } else if (const QModelIndex current = every->restore(*m_model, *m_selectionModel); current.isValid()) {
        Q_EMIT scrollToRequested(current);
    }
    outlineViewSelectionDidChange();
    triggerIsNonEmpty();
    Q_EMIT resultsReloaded();
}

void ResultsController::updateMarkingStatus()
{
    const PSFTSessionMarkedInfo info = m_session.markedInfo();
    // With 1 marked file the text is "Selected 1 file (…)", with 3 "Selected 3 files (…)"; an
    // empty session shows "No duplicate files." whatever the count.
    m_selectionInfoText = m_session.groupCount() > 0
                              ? formatString("Selected %lu file%s (%@)", info.count, info.count == 1 ? "" : "s",
                                             stringWithDiskSpace(info.size))
                              : QStringLiteral("No duplicate files.");
    m_markedCount = info.count;
    Q_EMIT markingStatusChanged();
}

bool ResultsController::isNonEmpty() const
{
    return m_session.groupCount() > 0;
}

void ResultsController::triggerIsNonEmpty()
{
    Q_EMIT isNonEmptyChanged();
}

QList<QByteArray> ResultsController::listedDigests() const
{
    QList<QByteArray> digests;
    const int rows = m_model->rowCount();
    digests.reserve(rows);
    // One digest per group row, in listed order.
    for (int row = 0; row < rows; ++row)
        digests.append(m_model->groupForIndex(m_model->indexForGroupRow(row))->sha1());
    return digests;
}

void ResultsController::restoreExpandedGroups()
{
    QModelIndexList rows;
    QSet<int> seen;
    m_session.enumerateExpandedGroupsWithBlock([&](const QByteArray& sha1) {
        const int row = m_model->rowForDigest(sha1);
        // Digests not listed give -1 and are skipped; `seen` keeps a row from being requested
        // twice.
        if (row >= 0 && !seen.contains(row)) {
            seen.insert(row);
            rows.append(m_model->indexForGroupRow(row));
        }
    });
    if (!rows.isEmpty())
        Q_EMIT expandRowsRequested(rows);
}

void ResultsController::itemDidExpand(const QModelIndex& index)
{
    // File rows also have a group, so the file check limits this to group rows.
    if (const FileGroupPtr group = m_model->groupForIndex(index); group && !m_model->fileForIndex(index)) {
        m_session.addExpandedGroup(group);
        shownRowsDidChange();
    }
}

void ResultsController::itemDidCollapse(const QModelIndex& index)
{
    if (const FileGroupPtr group = m_model->groupForIndex(index); group && !m_model->fileForIndex(index)) {
        m_session.removeExpandedGroup(group);
        shownRowsDidChange();
    }
}

void ResultsController::expandAll()
{
    // The view's own expand notices that follow also reach shownRowsDidChange and fold into the
    // same refresh.
    m_session.addExpandedGroups(listedDigests());
    shownRowsDidChange();
    Q_EMIT expandAllRequested();
}

void ResultsController::collapseAll()
{
    const QList<QByteArray> listed = listedDigests();
    m_session.removeExpandedGroups(QSet<QByteArray>(listed.cbegin(), listed.cend()));
    shownRowsDidChange();
    Q_EMIT collapseAllRequested();
}

void ResultsController::shownRowsDidChange()
{
    // One refresh for the whole batch: restarting the timer per group would cost a timer each.
    if (!m_shownRowsChanged->isActive())
        m_shownRowsChanged->start();
}

bool ResultsController::isGroupExpanded(const FileGroupPtr& group) const
{
    return group && m_session.isGroupExpanded(group->sha1());
}

ResultsController::Item ResultsController::selectedItem() const
{
    // A collapsed group's files stay selected, out of sight; the item is always a row the list shows.
    const auto isExpanded = [this](const QModelIndex& group) { return isGroupExpanded(m_model->groupForIndex(group)); };
    QModelIndex index = m_selectionModel->currentIndex();
    // The current row is kept only when it is selected and is either a group row or a file row of
    // an expanded group; an invalid index yields an Item with both members null.
    if (!m_selectionModel->isRowSelected(index) || (index.parent().isValid() && !isExpanded(index.parent())))
        index = m_selectionModel->topmostSelectedRow(isExpanded);
    return Item{m_model->groupForIndex(index), m_model->fileForIndex(index)};
}

QModelIndex ResultsController::indexForItem(const Item& item) const
{
    if (!item.group)
        return {};
    // Found again by digest, then by file name inside the listed group; either one missing gives
    // an invalid index.
    const int row = m_model->rowForDigest(item.group->sha1());
    if (row < 0)
        return {};
    const QModelIndex groupIndex = m_model->indexForGroupRow(row);
    if (!item.file)
        return groupIndex;
    const qsizetype position = m_model->groupForIndex(groupIndex)->indexOfFileWithName(item.file->name());
    return position == NotFound ? QModelIndex() : m_model->index(static_cast<int>(position), 0, groupIndex);
}

void ResultsController::selectItem(const Item& item)
{
    if (item.file) {
        // The file's group is looked up in the session as it is now rather than taken from
        // item.group; a file no longer in the session selects nothing.
        const FileGroupPtr group = m_session.fileGroupWithFile(item.file);
        if (group)
            selectItemInGroup(group, group->indexOfFileWithName(item.file->name()));
    } else if (item.group) {
        selectGroup(item.group);
    }
}

void ResultsController::selectGroup(const FileGroupPtr& group)
{
    selectItemInGroup(group, NotFound);
}

void ResultsController::selectItemInGroup(const FileGroupPtr& group, qsizetype index)
{
    if (!group)
        return;
    const int row = m_model->rowForDigest(group->sha1());
    if (row < 0)
        return;
    QModelIndex target = m_model->indexForGroupRow(row);
    const FileGroupPtr listed = m_model->groupForIndex(target);
    // NotFound, a negative position or one past the group's last file leave the group row as the
    // target.
    if (index != NotFound && index >= 0 && listed->fileAtIndex(static_cast<quint64>(index))) {
        // A file of a collapsed group has no row to select.
        if (!m_session.isGroupExpanded(listed->sha1()))
            return;
        target = m_model->index(static_cast<int>(index), 0, target);
    }
    // ClearAndSelect with Rows makes this the one selected row and the current one.
    m_selectionModel->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Q_EMIT scrollToRequested(target);
}

QList<FileItemPtr> ResultsController::filesForRows(const QModelIndexList& rows) const
{
    QList<FileItemPtr> files;
    QSet<const FileItem*> collected;
    for (const QModelIndex& row : rows) {
        FileItemPtr file = m_model->fileForIndex(row);
        if (!file) {
            const FileGroupPtr group = m_model->groupForIndex(row);
            // A group row stands for its head. Rows [group G, G's head file] give that file once.
            file = group ? group->head() : nullptr;
        }
        if (file && !collected.contains(file.get())) {
            collected.insert(file.get());
            files.append(file);
        }
    }
    return files;
}

void ResultsController::outlineViewSelectionDidChange()
{
    const Item item = selectedItem();
    // The details get either a file or a group, never both.
    m_details->setSelection(item.file, item.file ? nullptr : item.group);
}

bool ResultsController::revealInFinder()
{
    const Item item = selectedItem();
    if (!item.file)
        return false;
    // Without a revealer nothing is shown, yet a file was selected so the result is still true.
    if (m_reveal)
        m_reveal(item.file->name());
    return true;
}

QIcon ResultsController::iconForCell(const QVariant& data)
{
    // Group and file name cells hold ImageAndTextCellData; any other value is taken as a path for
    // the cache.
    if (data.metaType() == QMetaType::fromType<ImageAndTextCellData>())
        return data.value<ImageAndTextCellData>().image;
    return m_icons->iconForPath(data.toString());
}

} // namespace pairsift
