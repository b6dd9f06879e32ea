// The rendered-text cache: lookups by (id, width) through shared buckets, the
// most-recently-used order and eviction of the least recently used entry.

#include <gtest/gtest.h>

#include "ballot/MetafileCache.h"

namespace {

std::unique_ptr<CMetafile> Metafile(int marker) {
    // The frame's width tells the metafiles apart.
    return std::make_unique<CMetafile>(QRect(0, 0, marker, 1), DisplayMetrics{});
}

int Marker(const CMetafileCacheEntry* entry) {
    return entry ? entry->metafile->Frame().width() : -1;
}

TEST(MetafileCacheTest, FullCacheEvictsTheLeastRecentlyLookedUp) {
    CMetafileCache cache;
    for (int id = 0; id < CMetafileCache::kCapacity; ++id)
        cache.Insert(id, 4500, 100 + id, Metafile(id + 1));
    EXPECT_EQ(cache.GetCount(), 256);

    // Looking up 0 and 1 makes 2 the least recently used; inserting again
    // refreshes 3 the same way.
    ASSERT_NE(cache.Lookup(0, 4500), nullptr);
    ASSERT_NE(cache.Lookup(1, 4500), nullptr);
    cache.Insert(3, 4500, 7, Metafile(999));

    cache.Insert(256, 4500, 1, Metafile(257));  // the 257th
    EXPECT_EQ(cache.GetCount(), 256);
    EXPECT_EQ(cache.Lookup(2, 4500), nullptr);
    EXPECT_EQ(Marker(cache.Lookup(0, 4500)), 1);
    EXPECT_EQ(Marker(cache.Lookup(3, 4500)), 999);
    EXPECT_EQ(cache.Lookup(3, 4500)->height, 7);
    EXPECT_EQ(Marker(cache.Lookup(256, 4500)), 257);

    cache.Insert(257, 4500, 1, Metafile(258));  // next out: 4, the oldest untouched
    EXPECT_EQ(cache.Lookup(4, 4500), nullptr);
    EXPECT_NE(cache.Lookup(5, 4500), nullptr);
}

TEST(MetafileCacheTest, KeysSharingABucketStayApart) {
    CMetafileCache cache;
    // ((id << 15) | width) mod 701: these three land in bucket 0.
    cache.Insert(0, 0, 1, Metafile(10));
    cache.Insert(0, 701, 2, Metafile(20));
    cache.Insert(0, 1402, 3, Metafile(30));
    EXPECT_EQ(Marker(cache.Lookup(0, 701)), 20);
    EXPECT_EQ(Marker(cache.Lookup(0, 0)), 10);
    EXPECT_EQ(Marker(cache.Lookup(0, 1402)), 30);
    EXPECT_EQ(cache.Lookup(1, 701), nullptr);

    // Evicting the middle of a chain leaves the rest of it reachable.
    for (int id = 1; id < CMetafileCache::kCapacity - 2; ++id)
        cache.Insert(id, 9000, 0, Metafile(id));
    cache.Lookup(0, 0);
    cache.Lookup(0, 1402);
    cache.Insert(9999, 1, 0, Metafile(5));  // evicts (0, 701)
    EXPECT_EQ(cache.Lookup(0, 701), nullptr);
    EXPECT_EQ(Marker(cache.Lookup(0, 0)), 10);
    EXPECT_EQ(Marker(cache.Lookup(0, 1402)), 30);
}

TEST(MetafileCacheTest, ClearEmptiesAndTheCacheFillsAgain) {
    CMetafileCache cache;
    for (int id = 0; id < 300; ++id)
        cache.Insert(id, 100, 0, Metafile(id + 1));
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(cache.Lookup(299, 100), nullptr);
    cache.Insert(1, 100, 5, Metafile(2));
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(cache.Lookup(1, 100)->height, 5);
}

}  // namespace
