#pragma once
// The program's cache of rendered rich texts, keyed by renderer id and layout
// width. It holds at most 256 entries; a lookup makes an entry the most
// recently used, and a full cache gives up its least recently used entry.

#include <cstdint>
#include <memory>
#include <vector>

#include "ballot/Metafile.h"

struct CMetafileCacheEntry {
    int32_t id = 0;
    uint32_t width = 0;   // twips
    int32_t height = 0;   // measured height, twips
    std::vector<int32_t> lineTops;  // top of each line, twips, at the renderer's scale
    // Where the lines' text lies across the width, as their paragraphs align
    // it: the leftmost left and the rightmost right, twips, at the renderer's
    // scale, within 0 and width; both 0 for a text without any.
    int32_t textLeft = 0;
    int32_t textRight = 0;
    std::unique_ptr<CMetafile> metafile;

private:
    friend class CMetafileCache;
    CMetafileCacheEntry* bucketNext = nullptr;
    CMetafileCacheEntry* bucketPrev = nullptr;
    CMetafileCacheEntry* ringNext = nullptr;  // towards less recently used
    CMetafileCacheEntry* ringPrev = nullptr;  // towards more recently used
};

class CMetafileCache {
public:
    static constexpr int kCapacity = 256;
    static constexpr uint32_t kBuckets = 701;

    CMetafileCache();
    ~CMetafileCache();
    CMetafileCache(const CMetafileCache&) = delete;
    CMetafileCache& operator=(const CMetafileCache&) = delete;

    // The one cache the renderers share.
    static CMetafileCache& Instance();

    // The entry for (id, width), made the most recently used; null when none.
    CMetafileCacheEntry* Lookup(int32_t id, uint32_t width);

    // Stores a rendering. An entry for (id, width) takes the new height and
    // metafile; otherwise a new entry (or, when full, the reused least recently
    // used one) becomes the most recently used.
    CMetafileCacheEntry* Insert(int32_t id, uint32_t width, int32_t height, std::unique_ptr<CMetafile> metafile);

    // Deletes every entry and its metafile.
    void Clear();

    int GetCount() const { return m_count; }

private:
    static uint32_t Bucket(int32_t id, uint32_t width);
    void UnlinkRing(CMetafileCacheEntry* entry);
    void PushFront(CMetafileCacheEntry* entry);
    void UnlinkBucket(CMetafileCacheEntry* entry);

    int m_count = 0;
    CMetafileCacheEntry* m_buckets[kBuckets] = {};
    CMetafileCacheEntry* m_head = nullptr;  // most recently used; m_head->ringPrev is the least
};
