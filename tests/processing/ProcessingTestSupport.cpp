/*
 * Shared helpers for the processing tests. They make a store inside a temporary tree and read back
 * its digests, and build file items either from files written into the tree (with sizes read) or
 * from names alone. Items are put into by-size groupings keyed by list index, and a grouping is
 * turned back into sorted name lists for comparison. ProgressRecorder hands a stage a progress
 * block that records each call and can answer stop. TableStage is a ProcessingStage whose content
 * key comes from a table after reporting fixed-size chunks.
 */
#include "ProcessingTestSupport.h"

#include "store/PairsiftDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>

namespace pairsift::test {

std::shared_ptr<PairsiftDatabase> temporaryStore(const TemporaryTree& tree)
{
    // A null store is only flagged with EXPECT, so it is still returned and the caller fails when
    // it uses it.
    std::shared_ptr<PairsiftDatabase> store = PairsiftDatabase::databaseWithPath(tree.path(QStringLiteral("store.db3")));
    EXPECT_NE(store, nullptr);
    return store;
}

QHash<QString, QByteArray> storedDigests(PairsiftDatabase& store)
{
    QHash<QString, QByteArray> digests;
    // Every row is visited. A row without a digest maps to an empty array.
    store.enumerateFiles([&](const QString& path, std::uint64_t, const QDateTime&, const QByteArray& sha1,
                             const QString&, const QString&, bool*) { digests.insert(path, sha1); });
    return digests;
}

FileGrouping groupingOf(const std::vector<std::vector<FileItemPtr>>& groups)
{
    // Keys are the index of each inner list: {{a, b}, {c}} gives a and b key 0, and c key 1.
    FileGrouping grouping(FileGroupingBySize);
    for (std::size_t index = 0; index < groups.size(); ++index) {
        for (const FileItemPtr& file : groups[index])
            grouping.addFile(file, FileGroupKey(std::uint64_t{index}));
    }
    return grouping;
}

std::vector<FileItemPtr> countedItems(const TemporaryTree& tree, const QList<std::pair<QString, QByteArray>>& files)
{
    std::vector<FileItemPtr> items;
    for (const auto& [name, content] : files) {
        // Sizes are read here, so deleting a file later leaves its item with the size it was
        // counted with.
        const FileItemPtr item = FileItem::create(tree.writeFile(name, content));
        item->fillAttributes(FileItem::AttributeSize);
        items.push_back(item);
    }
    return items;
}

std::vector<FileItemPtr> itemsNamed(const QStringList& names)
{
    std::vector<FileItemPtr> items;
    for (const QString& name : names)
        items.push_back(FileItem::create(name));
    return items;
}

std::vector<FileItemPtr> numberedItems(std::size_t count)
{
    QStringList names;
    for (std::size_t index = 0; index < count; ++index)
        names.append(QStringLiteral("/n/%1").arg(index));
    return itemsNamed(names);
}

std::uint64_t numberOf(const FileItem& item)
{
    // mid(3) skips "/n/", so "/n/42" gives 42. Qt's toULongLong gives 0 for text that is not a
    // number.
    return item.name().mid(3).toULongLong();
}

std::vector<const FileItem*> pointersTo(const std::vector<FileItemPtr>& items)
{
    // The pointers do not own the items, so the vector passed in must outlive their use.
    std::vector<const FileItem*> files;
    files.reserve(items.size());
    for (const FileItemPtr& item : items)
        files.push_back(item.get());
    return files;
}

std::vector<QStringList> namesByGroup(const FileGrouping& grouping)
{
    std::vector<QStringList> groups;
    for (const auto& [key, files] : grouping.fileGroups()) {
        QStringList names;
        for (const FileItemPtr& file : files)
            names.append(file->name());
        // Sorting inside and across groups makes the result independent of the grouping's order.
        names.sort();
        groups.push_back(names);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

StageProgressBlock ProgressRecorder::block()
{
    // The block captures this, so the recorder must outlive every call to it.
    return [this](const QString& stage, const FileItemPtr& file, StageProgressInfo info, bool* stop) {
        m_calls.push_back({stage, file->name(), info});
        // The size counts this call, so stopAtCall 1 lets call 0 pass (size 1) and stops call 1
        // (size 2) and every call after it.
        if (m_stopAtCall && m_calls.size() > *m_stopAtCall)
            *stop = true;
    };
}

std::vector<ProgressCall> ProgressRecorder::fileCalls() const
{
    std::vector<ProgressCall> calls;
    // Keeps only the calls whose fileBytesTotal is 0.
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
        [](const ProgressCall& call) { return call.info.fileBytesTotal == 0; });
    return calls;
}

TableStage::TableStage(QString name, Keys keys, int chunksPerFile, SOLoggerPtr logger)
    : ProcessingStage(std::move(name), nullptr, std::move(logger), nullptr)
    , m_keys(std::move(keys))
    , m_chunksPerFile(chunksPerFile)
{
}

const StageTexts& TableStage::texts() const
{
    // One static set of texts serves every TableStage. %lu and %@ are the placeholders the stage
    // fills.
    static const StageTexts texts{
        "Table stage count in: %lu, done: %lu, total: %lu",
        "Table stage count out: %lu, difference: %lu, done: %lu",
        "User cancelled looking up file '%@'",
        "Unable to look up file '%@'.",
    };
    return texts;
}

std::optional<FileGroupKey> TableStage::contentKey(const FileItem& file, const HashProgressBlock& chunkProgress)
{
    // Recorded before the lookup, so files with no key are listed as well.
    m_contentCalls.append(file.name());
    // Each chunk counts 100 bytes: 3 chunks report 100, 200 and 300 of 300.
    const std::uint64_t total = static_cast<std::uint64_t>(m_chunksPerFile) * 100;
    // No chunks are reported when chunksPerFile is 0 or no progress block is given.
    for (int chunk = 1; chunk <= m_chunksPerFile && chunkProgress; ++chunk) {
        bool stop = false;
        chunkProgress(static_cast<std::uint64_t>(chunk) * 100, total, &stop);
        // A stop ends the reporting only; the key is still looked up and returned.
        if (stop)
            break;
    }
    // QHash::value gives an empty optional for a missing name, so a missing name and a stored
    // nullopt both answer nullopt.
    const std::optional<std::uint64_t> key = m_keys.value(file.name());
    if (!key)
        return std::nullopt;
    return FileGroupKey(*key);
}

} // namespace pairsift::test
