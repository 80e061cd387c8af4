/*
 * Keeps a group row that is selected together with all its file rows as the group row alone, plus
 * that row's number in one of two sets, so large selections stay a few ranges. select() drops the
 * file ranges that only repeat a group row selected in the same step, and records that group
 * instead. A Deselect, Toggle or non-Select step first unfolds each group it touches, so the base
 * class gets a real range it can take part of. The Current set follows a selection still being
 * made: it is merged into the committed set when that selection is committed, and dropped when the
 * selection is replaced. Both sets hold bare row numbers, so every clear, reset or emptied
 * selection empties them.
 */
#include "results/ResultsSelectionModel.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace pairsift {

ResultsSelectionModel::ResultsSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
    // Rows are only ever replaced by a reset, which ends every selection.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The sets name rows by number, which mean nothing once the rows are replaced.
        m_groupsWithFiles.clear();
        m_currentGroupsWithFiles.clear();
    });
    // clearSelection() passes select() by.
    connect(this, &QItemSelectionModel::selectionChanged, this, [this] {
        // With nothing selected, no group can still be selected with its files.
        if (!hasSelection()) {
            m_groupsWithFiles.clear();
            m_currentGroupsWithFiles.clear();
        }
    });
}

bool ResultsSelectionModel::isSelectedWithFiles(int groupRow) const
{
    return m_groupsWithFiles.count(groupRow) > 0 || m_currentGroupsWithFiles.count(groupRow) > 0;
}

void ResultsSelectionModel::unfold(int groupRow)
{
    if (!isSelectedWithFiles(groupRow))
        return;
    // The group's files are about to be carried by a range, so the group must stop answering
    // through the sets.
    m_groupsWithFiles.erase(groupRow);
    m_currentGroupsWithFiles.erase(groupRow);
    const QModelIndex group = model()->index(groupRow, 0);
    const int files = model()->rowCount(group);
    // A group without files gets no range.
    if (files > 0) {
        // The base is called directly, so the override does not merge or clear the sets again as a
        // side effect.
        QItemSelectionModel::select(
            QItemSelection(model()->index(0, 0, group), model()->index(files - 1, model()->columnCount(group) - 1, group)),
            Select);
    }
}

void ResultsSelectionModel::unfoldTouched(const QItemSelection& selection)
{
    // A group may be listed more than once; unfold() returns early after the first time.
    std::vector<int> touched;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent().isValid()) {
            touched.push_back(range.parent().row());
            continue;
        }
        for (const std::set<int>* groups : {&m_groupsWithFiles, &m_currentGroupsWithFiles}) {
            // lower_bound finds the folded groups inside the range; for example, a range over rows
            // 3–9 with {2, 5, 12} folded touches only 5.
            for (auto group = groups->lower_bound(range.top()); group != groups->end() && *group <= range.bottom(); ++group)
                touched.push_back(*group);
        }
    }
    for (int group : touched)
        unfold(group);
}

void ResultsSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (command & Clear) {
        m_groupsWithFiles.clear();
        m_currentGroupsWithFiles.clear();
    } else if (!(command & Current)) {
        // The base commits the selection being made.
        m_groupsWithFiles.merge(m_currentGroupsWithFiles);
        // merge() leaves in the source any row that was already committed, so the source is
        // emptied afterwards.
        m_currentGroupsWithFiles.clear();
    } else {
        // The selection being made is replaced, its group rows with it.
        m_currentGroupsWithFiles.clear();
    }
    // Steps that do not add rows get the touched groups' files as ranges first, so the base can
    // remove or flip a part of them.
    if (command & (Deselect | Toggle) || !(command & Select)) {
        unfoldTouched(selection);
        QItemSelectionModel::select(selection, command);
        return;
    }
    // The group rows this step selects, to find the file ranges that only repeat them.
    std::vector<std::pair<int, int>> groupRows;
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid() && !range.parent().isValid())
            groupRows.emplace_back(range.top(), range.bottom());
    }
    std::sort(groupRows.begin(), groupRows.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& rows : groupRows) {
        // Overlapping or adjacent group ranges are joined, so (0,4), (5,9), (7,8) become (0,9).
        if (!merged.empty() && rows.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, rows.second);
        else
            merged.push_back(rows);
    }
    const auto selectsGroupRow = [&merged](int row) {
        // The first joined range that starts after `row` is found, and only the one before it can
        // hold the row; with (0,9), (20,25) and row 12, the candidate is (0,9), which ends before
        // 12.
        const auto after = std::upper_bound(merged.begin(), merged.end(), std::pair(row, std::numeric_limits<int>::max()));
        return after != merged.begin() && std::prev(after)->second >= row;
    };
    std::set<int>& folded = command & Current ? m_currentGroupsWithFiles : m_groupsWithFiles;
    QItemSelection kept;
    kept.reserve(selection.size());
    for (const QItemSelectionRange& range : selection) {
        const QModelIndex parent = range.parent();
        // Only a range from the first to the last file of a top-level group whose group row is
        // also selected in this step is folded; a partial file range stays a range.
        if (parent.isValid() && !parent.parent().isValid() && range.top() == 0
            && range.bottom() == model()->rowCount(parent) - 1 && selectsGroupRow(parent.row())) {
            folded.insert(parent.row());
            continue;
        }
        kept.append(range);
    }
    QItemSelectionModel::select(kept, command);
}

void ResultsSelectionModel::selectAll(std::set<int> groupsWithFiles)
{
    const int rows = model()->rowCount();
    // An empty list leaves the selection and the sets as they are.
    if (rows == 0)
        return;
    selectWithFiles(QItemSelection(model()->index(0, 0), model()->index(rows - 1, model()->columnCount() - 1)),
                    std::move(groupsWithFiles));
}

void ResultsSelectionModel::selectWithFiles(const QItemSelection& selection, std::set<int> groupsWithFiles)
{
    // Set before the change is announced, so that whoever hears it sees the files selected.
    m_currentGroupsWithFiles.clear();
    m_groupsWithFiles = std::move(groupsWithFiles);
    // The base is called directly: the override would see Clear in ClearAndSelect and empty the
    // set just assigned.
    QItemSelectionModel::select(selection, ClearAndSelect);
}

std::set<int> ResultsSelectionModel::groupsSelectedWithFiles() const
{
    std::set<int> groups = m_groupsWithFiles;
    groups.insert(m_currentGroupsWithFiles.cbegin(), m_currentGroupsWithFiles.cend());
    return groups;
}

void ResultsSelectionModel::clear()
{
    m_groupsWithFiles.clear();
    m_currentGroupsWithFiles.clear();
    QItemSelectionModel::clear();
}

void ResultsSelectionModel::reset()
{
    m_groupsWithFiles.clear();
    m_currentGroupsWithFiles.clear();
    QItemSelectionModel::reset();
}

bool ResultsSelectionModel::isRowSelected(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const QModelIndex parent = index.parent();
    // Column 0 is asked because rows are selected whole.
    return isSelected(index.siblingAtColumn(0)) || (parent.isValid() && isSelectedWithFiles(parent.row()));
}

QModelIndexList ResultsSelectionModel::selectedRowsInOrder(const std::function<bool(const QModelIndex& group)>& isExpanded) const
{
    // (group row, file row or -1 for the group) of each selected row, from the ranges themselves: asking
    // row by row would cost rows × ranges. A collapsed group is asked about once per range or fold.
    std::vector<std::pair<int, int>> rows;
    for (const QItemSelectionRange& range : selection()) {
        const QModelIndex parent = range.parent();
        // A collapsed group's file range is skipped without walking its rows.
        if (parent.isValid() && !isExpanded(parent))
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.emplace_back(parent.isValid() ? std::pair(parent.row(), row) : std::pair(row, -1));
    }
    for (const std::set<int>* groups : {&m_groupsWithFiles, &m_currentGroupsWithFiles}) {
        for (int group : *groups) {
            const QModelIndex groupIndex = model()->index(group, 0);
            if (!isExpanded(groupIndex))
                continue;
            const int files = model()->rowCount(groupIndex);
            for (int file = 0; file < files; ++file)
                rows.emplace_back(group, file);
        }
    }
    // Sorting by (group, file) puts each group at -1 before its files, for example (3,-1), (3,0),
    // (3,1), (4,-1); unique() drops a row reached twice, such as one reached through ranges over
    // different columns.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QModelIndexList indexes;
    indexes.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& [group, file] : rows) {
        const QModelIndex groupIndex = model()->index(group, 0);
        indexes.append(file < 0 ? groupIndex : model()->index(file, 0, groupIndex));
    }
    return indexes;
}

QModelIndex ResultsSelectionModel::topmostSelectedRow(const std::function<bool(const QModelIndex& group)>& isExpanded) const
{
    // A group selected with its files is itself selected, and comes before them.
    std::pair<int, int> topmost(std::numeric_limits<int>::max(), 0);
    QModelIndex found;
    for (const QItemSelectionRange& range : selection()) {
        const QModelIndex parent = range.parent();
        // -1 makes a group row come before its own files, whose rows start at 0.
        const std::pair<int, int> position = parent.isValid() ? std::pair(parent.row(), range.top()) : std::pair(range.top(), -1);
        if (position < topmost && (!parent.isValid() || isExpanded(parent))) {
            topmost = position;
            // The range may start at any column, but the caller gets the row's first-column index.
            found = QModelIndex(range.topLeft()).siblingAtColumn(0);
        }
    }
    return found;
}

} // namespace pairsift
