#include "platform/BackgroundRelease.h"

#include "platform/SerialQueue.h"

#include <malloc.h>

namespace pairsift {

BackgroundRelease::BackgroundRelease(QString label)
    : m_label(std::move(label))
{
}

BackgroundRelease::~BackgroundRelease() = default;

void BackgroundRelease::release(std::shared_ptr<void> object)
{
    if (!object)
        return;
    if (!m_queue)
        m_queue = std::make_unique<SerialQueue>(m_label);
    m_queue->async([object = std::move(object)]() mutable {
        object.reset();
#ifndef __SANITIZE_ADDRESS__
        // Under AddressSanitizer the heap is the sanitizer's: the C library's trim walks arenas it never set
        // up and crashes.
        ::malloc_trim(0);
#endif
    });
}

} // namespace pairsift
