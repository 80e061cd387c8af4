#pragma once

#include "model/Sha1Digest.h"

#include <QHash>
#include <QModelIndex>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace pairsift {

class ResultsListModel;
class ResultsSelectionModel;

// The results list's selection and current row by keys that outlive a reordering of the list: a group by
// its SHA-1, a file by its group's SHA-1 and its path. Taken before the session's groups or their files are
// reordered, and given back after it; rows no longer listed are left out. Linear in the selected rows, and
// a group selected with its files stays one key (Select All over 100,000 expanded groups is one range and
// one set, before and after). Main thread only.
class ResultsSelectionKeys {
public:
    static ResultsSelectionKeys take(const ResultsListModel& model, const ResultsSelectionModel& selection);

    // Replaces the selection by the remembered rows and makes the remembered current row current again;
    // answers that row, invalid when it is not listed any more.
    QModelIndex restore(const ResultsListModel& model, ResultsSelectionModel& selection) const;

private:
    struct Row {
        Sha1Digest group;
        QString path; // null for the group's own row
        int column = 0;
    };

    static Row rowFor(const ResultsListModel& model, const QModelIndex& index);
    static QModelIndex indexFor(const ResultsListModel& model, const Row& row);

    std::vector<Sha1Digest> m_groups;
    std::vector<Sha1Digest> m_groupsWithFiles;
    QHash<Sha1Digest, QSet<QString>> m_files;
    std::optional<Row> m_current;
};

} // namespace pairsift
