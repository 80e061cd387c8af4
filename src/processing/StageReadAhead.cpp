#include "processing/StageReadAhead.h"

#include "platform/ConsoleLog.h"

#include <algorithm>
#include <utility>

namespace pairsift {

namespace {

// A slot's state: the chunks read times oneChunk, plus these flags.
constexpr std::uint32_t finished = 1; // the key is final
constexpr std::uint32_t cutShort = 2; // a stop ended the read before its end
constexpr std::uint32_t stopMark = 4; // set by a stop: a loop waiting on the slot sees a new value
constexpr std::uint32_t oneChunk = 8;

// Every change a waiter is woken for is a sequentially consistent read-modify-write: the library skips
// the wake-up when it reads no waiter, and after a weaker store that read may come first, so the waiter
// would sleep on a value that has already changed. Adding keeps a stop's mark; each flag is added once.
void publish(std::atomic<std::uint32_t>& state, std::uint32_t change)
{
    state.fetch_add(change);
    state.notify_one();
}

} // namespace

StageReadAhead::StageReadAhead(
    std::vector<const FileItem*> files, ReaderTeam& readers, ContentKey contentKey, Options options)
    : m_options(std::move(options))
    // Woken every quarter window rather than after each file. A helper's room opens a whole window of
    // takes before the loop needs its file, and those takes include a wake: the loop never waits for a
    // helper that sleeps.
    , m_wakeStep(std::max<std::uint32_t>(m_options.window / 4, 1))
    , m_files(std::move(files))
    , m_slots(std::make_unique<Slot[]>(std::min<std::size_t>(m_files.size(), m_options.window)))
    , m_contentKey(std::move(contentKey))
    , m_readers(readers)
{
    m_readers.run([this] { read(); });
}

StageReadAhead::~StageReadAhead()
{
    stop();
    m_readers.waitUntilDone();
}

void StageReadAhead::stop()
{
    m_isStopped.store(true);
    m_roomSignal.fetch_add(1);
    m_roomSignal.notify_all();
    // The loop may be waiting for the file it takes, which no helper may finish now. Read after the
    // stop is published: a loop that moved on to a later file sees the stop before it waits.
    const std::uint32_t taking = m_taken.load();
    if (taking < m_files.size()) {
        std::atomic<std::uint32_t>& state = m_slots[taking % m_options.window].state;
        // Or'ed, not added: a run may stop more than once.
        state.fetch_or(stopMark);
        state.notify_one();
    }
}

bool StageReadAhead::waitForRoom(std::uint32_t index)
{
    const auto hasRoom = [&] { return index < m_taken.load() + m_options.window; };
    for (;;) {
        // The stop first: once it is seen, no helper starts another file.
        if (m_isStopped.load())
            return false;
        if (hasRoom())
            return true;
        // Counted before the signal is read and the room looked at again: a release that comes after
        // that look sees the count and changes the signal, so the wait below cannot miss it. All of
        // these are sequentially consistent.
        m_waiting.fetch_add(1);
        const std::uint32_t signal = m_roomSignal.load();
        if (!hasRoom() && !m_isStopped.load()) {
            if (m_options.beforeRoomWait)
                m_options.beforeRoomWait(index);
            m_roomSignal.wait(signal);
        }
        m_waiting.fetch_sub(1);
    }
}

void StageReadAhead::read()
{
    struct Reading {
        StageReadAhead* self;
        Slot* slot;
        bool hasChunk;
        bool isCutShort;
    };
    for (;;) {
        const std::uint32_t index = m_nextClaim.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_files.size() || !waitForRoom(index))
            return;
        Reading reading{this, &m_slots[index % m_options.window], false, false};
        try {
            const DeferredConsoleLines deferred(reading.slot->consoleLines);
            // One pointer captured: the block is built without an allocation.
            reading.slot->key = m_contentKey(*m_files[index], [at = &reading](quint64, quint64 bytesTotal, bool* stopRead) {
                if (!at->hasChunk)
                    at->slot->bytesTotal = bytesTotal;
                at->hasChunk = true;
                publish(at->slot->state, oneChunk);
                *stopRead = at->self->m_isStopped.load();
                at->isCutShort = *stopRead;
            });
        } catch (...) {
            // Ends the run on the loop's thread, where it takes this file; a helper thread must not end by it.
            reading.slot->error = std::current_exception();
        }
        publish(reading.slot->state, finished | (reading.isCutShort ? cutShort : 0));
    }
}

StageContent StageReadAhead::take(std::size_t index, const ChunkDoneBlock& chunkDone)
{
    Slot& slot = m_slots[index % m_options.window];
    StageContent content;
    std::uint32_t replayed = 0;
    std::uint32_t state = slot.state.load();
    // No helper changes the slot any more.
    bool isSettled = false;
    for (;;) {
        while (!content.cancelled && replayed < state / oneChunk) {
            ++replayed;
            // Every chunk but the last is whole.
            const quint64 bytesDone = std::min<quint64>(quint64{replayed} * FileItem::ChunkSize, slot.bytesTotal);
            content.cancelled = chunkDone && chunkDone(bytesDone, slot.bytesTotal);
        }
        if (content.cancelled)
            stop();
        if ((state & finished) || isSettled)
            break;
        if (m_isStopped.load()) {
            // Each helper ends within a chunk of the stop and starts no other file: after them the file
            // is read to its end, cut short, or never started.
            m_readers.waitUntilDone();
            isSettled = true;
        } else {
            slot.state.wait(state);
        }
        state = slot.state.load();
    }
    const bool isRead = state & finished;
    // A file a stop kept from its end is a stopped one, whoever asked for the stop.
    if (!isRead || (state & cutShort))
        content.cancelled = true;
    // A read stopped at a chunk keeps what it had at that chunk: a key only when it was the last one.
    if (isRead && (replayed == state / oneChunk || !content.cancelled))
        content.key = std::move(slot.key);
    if (!content.cancelled) {
        for (const QString& line : std::as_const(slot.consoleLines))
            consoleLogText(line);
    }
    const std::exception_ptr error = std::exchange(slot.error, nullptr);
    release(slot);
    if (error && !content.cancelled)
        std::rethrow_exception(error);
    return content;
}

void StageReadAhead::release(Slot& slot)
{
    slot.key.reset();
    slot.consoleLines.clear();
    slot.bytesTotal = 0;
    // Sequentially consistent: should it erase a stop's mark, the stop is seen before the next wait.
    slot.state.store(0);
    const std::uint32_t taken = m_taken.fetch_add(1) + 1;
    if (taken % m_wakeStep == 0 && m_waiting.load() > 0) {
        m_roomSignal.fetch_add(1);
        m_roomSignal.notify_all();
    }
}

} // namespace pairsift
