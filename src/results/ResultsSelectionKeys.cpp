/*
 * Turns the results list's selection into keys that survive a reordering, and back again. take()
 * walks each selection range and records group rows as digests and file rows as paths gathered
 * under their group's digest; it also records the groups selected with their files and the current
 * cell. restore() looks each digest and path up in the list as it now stands, drops those no
 * longer listed, and joins consecutive rows into ranges. It hands the whole result to
 * selectWithFiles() in one step. take() has to run before the reordering and restore() after it,
 * since both go through the model's digest-to-row lookups.
 */
#include "results/ResultsSelectionKeys.h"

#include "model/NotFound.h"
#include "results/ResultsListModel.h"
#include "results/ResultsSelectionModel.h"

#include <QItemSelection>

#include <algorithm>

namespace pairsift {
namespace {

// Whole rows below `parent`, consecutive rows as one range.
void appendRanges(QItemSelection& selection, std::vector<int>& rows, const ResultsListModel& model, const QModelIndex& parent)
{
    // Rows arrive in the order of the remembered keys, which after a reordering is no order, so
    // they are sorted and deduplicated before runs are found; for example 7, 3, 4, 4 becomes 3, 4,
    // 7, giving the ranges 3–4 and 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int lastColumn = model.columnCount(parent) - 1;
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        // Each range spans every column, so the row is selected as a whole whatever columns it had
        // before.
        selection.append(QItemSelectionRange(model.index(rows[start], 0, parent), model.index(rows[end], lastColumn, parent)));
        start = end + 1;
    }
}

} // namespace

ResultsSelectionKeys ResultsSelectionKeys::take(const ResultsListModel& model, const ResultsSelectionModel& selection)
{
    ResultsSelectionKeys keys;
    for (const QItemSelectionRange& range : selection.selection()) {
        const QModelIndex parent = range.parent();
        // A top-level range holds group rows, each kept by its digest alone; the range's columns
        // are not kept, since restore() selects whole rows.
        if (!parent.isValid()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                keys.m_groups.push_back(model.digestForRow(row));
            continue;
        }
        const FileGroupPtr group = model.groupForIndex(parent);
        // Several ranges under the same group add to one set of paths; the entry is created even
        // when no file is found for it.
        QSet<QString>& paths = keys.m_files[model.digestForRow(parent.row())];
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (const FileItemPtr file = group->fileAtIndex(static_cast<quint64>(row)))
                paths.insert(file->name());
        }
    }
    // These groups' file rows are not among the selection's ranges, only their group row is, so
    // they are kept apart and handed back as the folded set.
    for (int row : selection.groupsSelectedWithFiles())
        keys.m_groupsWithFiles.push_back(model.digestForRow(row));
    if (const QModelIndex current = selection.currentIndex(); current.isValid())
        keys.m_current = rowFor(model, current);
    return keys;
}

QModelIndex ResultsSelectionKeys::restore(const ResultsListModel& model, ResultsSelectionModel& selection) const
{
    const auto rowsOf = [&model](const std::vector<Sha1Digest>& digests) {
        std::vector<int> rows;
        rows.reserve(digests.size());
        for (const Sha1Digest& digest : digests) {
            if (const int row = model.rowForDigest(digest); row >= 0)
                rows.push_back(row);
        }
        return rows;
    };
    QItemSelection restored;
    std::vector<int> groupRows = rowsOf(m_groups);
    appendRanges(restored, groupRows, model, QModelIndex());
    for (auto files = m_files.cbegin(); files != m_files.cend(); ++files) {
        // A group no longer listed drops all its remembered files with it.
        const int groupRow = model.rowForDigest(files.key());
        if (groupRow < 0)
            continue;
        const QModelIndex parent = model.index(groupRow, 0);
        // The group's files may have changed places; each is looked at once.
        const QList<FileItemPtr>& groupFiles = model.groupForIndex(parent)->files();
        std::vector<int> fileRows;
        // Walking the group's files once and testing each name against the set keeps this linear
        // in the group's size.
        for (qsizetype position = 0; position < groupFiles.size(); ++position) {
            if (files.value().contains(groupFiles.at(position)->name()))
                fileRows.push_back(static_cast<int>(position));
        }
        appendRanges(restored, fileRows, model, parent);
    }
    const std::vector<int> withFiles = rowsOf(m_groupsWithFiles);
    selection.selectWithFiles(restored, std::set<int>(withFiles.cbegin(), withFiles.cend()));
    const QModelIndex current = m_current ? indexFor(model, *m_current) : QModelIndex();
    // NoUpdate makes the row current without changing the selection just restored.
    if (current.isValid())
        selection.setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    return current;
}

ResultsSelectionKeys::Row ResultsSelectionKeys::rowFor(const ResultsListModel& model, const QModelIndex& index)
{
    const FileItemPtr file = model.fileForIndex(index);
    // A file's group is its parent row; a group row is its own.
    const int groupRow = index.parent().isValid() ? index.parent().row() : index.row();
    return Row{model.digestForRow(groupRow), file ? file->name() : QString(), index.column()};
}

QModelIndex ResultsSelectionKeys::indexFor(const ResultsListModel& model, const Row& row)
{
    const int groupRow = model.rowForDigest(row.group);
    if (groupRow < 0)
        return {};
    const QModelIndex group = model.index(groupRow, row.column);
    if (row.path.isNull())
        return group;
    const qsizetype position = model.groupForIndex(group)->indexOfFileWithName(row.path);
    // A file index's parent must be the group's first-column index, while `group` carries the
    // remembered column; a path no longer in the group gives an invalid index.
    return position == NotFound ? QModelIndex() : model.index(static_cast<int>(position), row.column, group.siblingAtColumn(0));
}

} // namespace pairsift
