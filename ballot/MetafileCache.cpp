/*
 * Keeps rendered texts in two linked structures at once: bucket chains find an entry by id and
 * width, and a circular ring orders entries by use. Lookup and Insert move what they touch to
 * m_head, which leaves the entry to give up at m_head->ringPrev. The cache owns its entries, and
 * both structures have to change together.
 */
#include "ballot/MetafileCache.h"

CMetafileCache::CMetafileCache() = default;

CMetafileCache::~CMetafileCache() {
    Clear();
}

CMetafileCache& CMetafileCache::Instance() {
    static CMetafileCache cache;
    return cache;
}

// Id 1 and width 100 give 32868 % 701 = 622. Different keys can share a bucket, so Lookup compares
// both fields.
uint32_t CMetafileCache::Bucket(int32_t id, uint32_t width) {
    return ((static_cast<uint32_t>(id) << 15) | width) % kBuckets;
}

// An entry that is its own neighbour is the last one, and the ring becomes empty.
void CMetafileCache::UnlinkRing(CMetafileCacheEntry* entry) {
    if (entry->ringNext == entry) {
        m_head = nullptr;
    } else {
        entry->ringPrev->ringNext = entry->ringNext;
        entry->ringNext->ringPrev = entry->ringPrev;
        if (m_head == entry)
            m_head = entry->ringNext;
    }
    entry->ringNext = entry->ringPrev = nullptr;
}

void CMetafileCache::PushFront(CMetafileCacheEntry* entry) {
    if (!m_head) {
        entry->ringNext = entry->ringPrev = entry;
    } else {
        entry->ringNext = m_head;
        entry->ringPrev = m_head->ringPrev;
        // The old tail is linked first, while m_head->ringPrev still points to it.
        m_head->ringPrev->ringNext = entry;
        m_head->ringPrev = entry;
    }
    m_head = entry;
}

// Id and width must still be the ones the entry was stored under, since they select the chain
// whose head may change.
void CMetafileCache::UnlinkBucket(CMetafileCacheEntry* entry) {
    if (entry->bucketPrev)
        entry->bucketPrev->bucketNext = entry->bucketNext;
    else
        m_buckets[Bucket(entry->id, entry->width)] = entry->bucketNext;
    if (entry->bucketNext)
        entry->bucketNext->bucketPrev = entry->bucketPrev;
    entry->bucketNext = entry->bucketPrev = nullptr;
}

CMetafileCacheEntry* CMetafileCache::Lookup(int32_t id, uint32_t width) {
    for (CMetafileCacheEntry* e = m_buckets[Bucket(id, width)]; e; e = e->bucketNext) {
        if (e->id == id && e->width == width) {
            if (e != m_head) {
                UnlinkRing(e);
                PushFront(e);
            }
            return e;
        }
    }
    return nullptr;
}

CMetafileCacheEntry* CMetafileCache::Insert(int32_t id, uint32_t width, int32_t height,
                                            std::unique_ptr<CMetafile> metafile) {
    if (CMetafileCacheEntry* existing = Lookup(id, width)) {
        existing->height = height;
        existing->metafile = std::move(metafile);
        return existing;
    }
    CMetafileCacheEntry* entry;
    if (m_count == kCapacity) {
        // The entry object is reused, so a pointer handed out for it earlier now shows another
        // rendering.
        entry = m_head->ringPrev;
        UnlinkRing(entry);
        UnlinkBucket(entry);
        entry->metafile.reset();
    } else {
        entry = new CMetafileCacheEntry;
        ++m_count;
    }
    entry->id = id;
    entry->width = width;
    entry->height = height;
    entry->metafile = std::move(metafile);
    CMetafileCacheEntry*& bucket = m_buckets[Bucket(id, width)];
    entry->bucketNext = bucket;
    entry->bucketPrev = nullptr;
    if (bucket)
        bucket->bucketPrev = entry;
    bucket = entry;
    PushFront(entry);
    return entry;
}

void CMetafileCache::Clear() {
    CMetafileCacheEntry* e = m_head;
    // The ring has no null end, so the count stops the walk; next is read before its entry is
    // deleted.
    for (int i = 0; i < m_count; ++i) {
        CMetafileCacheEntry* next = e->ringNext;
        delete e;
        e = next;
    }
    m_head = nullptr;
    m_count = 0;
    for (CMetafileCacheEntry*& bucket : m_buckets)
        bucket = nullptr;
}
