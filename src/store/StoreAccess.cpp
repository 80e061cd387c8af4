#include "store/StoreAccess.h"

#include <QtGlobal>

#include <pthread.h>

namespace pairsift {

void StoreAccess::enter(const char* operation)
{
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so finding it is never stale.
    if (m_occupant.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    if (!m_mutex.try_lock()) {
#ifndef QT_NO_DEBUG
        refuseSecondThread(operation);
#endif
        m_mutex.lock();
    }
    m_occupant.store(self, std::memory_order_relaxed);
    m_operation.store(operation, std::memory_order_relaxed);
    m_depth = 1;
}

void StoreAccess::leave()
{
    if (--m_depth > 0)
        return;
    m_occupant.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

void StoreAccess::refuseSecondThread(const char* operation) const
{
    // The kernel keeps 15 bytes of a thread's name; the main thread carries the program's.
    char thread[16] = {};
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    const char* inside = m_operation.load(std::memory_order_relaxed);
    qFatal("PairsiftDatabase::%s on thread \"%s\" while another thread is inside PairsiftDatabase::%s: the store "
           "takes one thread at a time",
        operation, thread, inside ? inside : "an operation");
}

} // namespace pairsift
