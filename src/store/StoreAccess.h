#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace pairsift {

// Lets one thread at a time into the store. Each operation holds it from its start to its end, a whole
// enumeration included, so no two threads ever step, reset or read the same prepared statement or the
// connection's error text at once. The thread inside may enter again: an enumeration's block may call the
// store. Another thread waits until it leaves; a debug build stops the program instead, naming both
// operations, because the program hands the store from phase to phase and never means two threads to
// meet in it. A block that waits for another thread's store work therefore deadlocks (or dies in debug).
class StoreAccess {
public:
    StoreAccess() = default;
    StoreAccess(const StoreAccess&) = delete;
    StoreAccess& operator=(const StoreAccess&) = delete;

    // `operation` names the use in the debug message and must live as long as the program (a literal).
    void enter(const char* operation);
    void leave();

    // Holds the store for the life of one operation.
    class Scope {
    public:
        Scope(StoreAccess& access, const char* operation)
            : m_access(access)
        {
            m_access.enter(operation);
        }
        ~Scope() { m_access.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        StoreAccess& m_access;
    };

private:
    [[noreturn]] void refuseSecondThread(const char* operation) const;

    std::mutex m_mutex;
    // The thread inside and how deep; written only by that thread while it holds the mutex.
    std::atomic<std::thread::id> m_occupant;
    int m_depth = 0;
    // What the thread inside is doing, for the debug message.
    std::atomic<const char*> m_operation{nullptr};
};

} // namespace pairsift
