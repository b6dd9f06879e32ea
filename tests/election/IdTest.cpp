/*
 * Pins the behaviour of the id types and of the typed maps and arrays built on them. Keys pass
 * through HashKey to a bucket, and the bucket order decides the order of enumeration, so the hash
 * values and table sizes tested here are visible in any output that walks a map. Equality looks at
 * the whole key even where the hash drops part of it. The remaining tests cover copying, index
 * checks, Serialize and the byte layout that ids get in a download archive.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "election/Id.h"
#include "election/ResultsData.h"
#include "election/util/APPException.h"
#include "reporting/stream/DownloadArchive.h"
#include "tests/reporting/stream/MemoryFile.h"

namespace {

// Keeps the map's own iteration order and does not sort, because that order is what the callers
// compare.
template <class Map>
std::vector<std::pair<int, int>> Enumerate(const Map& map) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [key, value] : map)
        out.emplace_back(key.GetValue(), value);
    return out;
}

// Has no members, so a Serialize that tried to use the archive would not compile with it.
struct NullArchive {};

}  // namespace

TEST(IdTest, UnsetIdsReadDeadbeefAndCompareEqual) {
    CId a, b;
    // GetValue is signed, so the cast is needed to compare with the unsigned constant; as a signed
    // number the unset value is -559038737.
    EXPECT_EQ(static_cast<std::uint32_t>(a.GetValue()), 0xDEADBEEFu);
    EXPECT_FALSE(a.IsSet());
    EXPECT_EQ(a, b);
    EXPECT_EQ(CIdTriple(), CIdTriple(CIdPair(CId(), CId()), CId()));
    CId set(7);
    EXPECT_NE(set, a);
    // Assigning kUnset turns a set id back into one equal to a default-constructed id; there is no
    // separate flag to reset.
    set = CId::kUnset;
    EXPECT_EQ(set, a);
}

// A boundary key hashes as ((level1 * 1024 + level2) << 8) | level3, with the first two levels cut
// to 12 bits and the third to 8: (1,2,3) gives 1026 * 256 + 3 = 262659. A triple hashes as (first
// >> 4) + 3 * third, unsigned: 0x120 and 5 give 18 + 15 = 33. The second id of a triple plays no
// part.
TEST(IdTest, HashRules) {
    struct Case {
        const char* name;
        std::uint32_t hash;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"CId is its value", HashKey(CId(42)), 42u},
        {"CId -1", HashKey(CId(-1)), 4294967295u},
        {"plain id", HashKey(std::int32_t(-2)), 4294967294u},
        {"boundary (1,2,3)", HashKey(CBoundaryKey(1, 2, 3)), 262659u},
        {"boundary level1 + 4096", HashKey(CBoundaryKey(1 + 4096, 2, 3)), 262659u},
        {"boundary level3 low byte", HashKey(CBoundaryKey(1, 2, 3 + 256)), 262659u},
        {"boundary -1s", HashKey(CBoundaryKey(-1, -1, -1)), ((0xFFFu * 1024u + 0xFFFu) << 8) | 0xFFu},
        {"triple", HashKey(CIdTriple(CIdPair(CId(0x120), CId(999)), CId(5))), 0x12u + 15u},
        {"triple ignores second", HashKey(CIdTriple(CIdPair(CId(0x120), CId(1)), CId(5))), 0x12u + 15u},
        {"triple first shifts unsigned", HashKey(CIdTriple(CIdPair(CId(-16), CId(0)), CId(0))), 0x0FFFFFFFu},
        {"triple wraps", HashKey(CIdTriple(CIdPair(CId(0), CId(0)), CId(-1))), 0xFFFFFFFDu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, c.expected) << c.name;
}

TEST(TypedMapTest, EnumeratesBucketByBucketNewestFirst) {
    CCountMap map;  // 17 buckets
    // Keys 1, 18 and 35 all leave 1 modulo 17. A new entry goes to the front of its bucket, so
    // that bucket reads 35, 18, 1, after bucket 0 and before bucket 2.
    for (int key : {1, 18, 2, 35, -1, 0})
        map[CId(key)] = key * 10;
    // -1 hashes as 4294967295, which is 0 modulo 17: it shares bucket 0 with 0.
    std::vector<std::pair<int, int>> expected = {{0, 0}, {-1, -10}, {35, 350}, {18, 180}, {1, 10}, {2, 20}};
    EXPECT_EQ(Enumerate(map), expected);

    // The order follows the table size and nothing else.
    CCountMap sized;
    // With 223 buckets, 223 falls in bucket 0 and 1 in bucket 1, while 300 and 77 share bucket 77,
    // where the later 77 comes first.
    sized.InitHashTable(223);
    for (int key : {300, 77, 223, 1})
        sized[CId(key)] = 1;
    std::vector<int> keys;
    for (const auto& entry : sized)
        keys.push_back(entry.first.GetValue());
    EXPECT_EQ(keys, (std::vector<int>{223, 1, 77, 300}));
}

// The map must find entries by value. Triples (5001,17,3) and (5001,18,3) both hash to 312 + 9 =
// 321, so only the full comparison inside the bucket keeps them apart.
TEST(TypedMapTest, EqualKeysAreOneEntryWhateverObjectCarriesThem) {
    CIdTripleMap<int> counts;
    counts.InitHashTable(kUploadTripleTableSize);
    for (int i = 0; i < 3; ++i) {
        CIdTriple key(CIdPair(CId(5001), CId(17)), CId(3));  // a fresh object each time
        // Indexing a missing key inserts a zero value first, so += also works on the first pass
        // and three passes give 3.
        counts[key] += 1;
    }
    counts[CIdTriple(CIdPair(CId(5001), CId(18)), CId(3))] += 1;  // same hash, other key
    EXPECT_EQ(counts.GetCount(), 2u);
    int value = 0;
    ASSERT_TRUE(counts.Lookup(CIdTriple(CIdPair(CId(5001), CId(17)), CId(3)), value));
    EXPECT_EQ(value, 3);
    // Key 19 hashes to the same 321 as the two stored keys, so a Lookup that trusted the hash
    // alone would wrongly succeed.
    EXPECT_FALSE(counts.Lookup(CIdTriple(CIdPair(CId(5001), CId(19)), CId(3)), value));

    CTotalsKeyMap totals;
    totals[CBoundaryKey(1, 2, -1)].BallotsCast[CId(9)] += 1;
    totals[CBoundaryKey(1, 2, -1)].BallotsCast[CId(9)] += 1;
    // Level 4097 is cut to 1 in the hash, so this key lands in the same bucket as the two lines
    // above but must become an entry of its own.
    totals[CBoundaryKey(1 + 4096, 2, -1)].BallotsCast[CId(9)] += 1;
    EXPECT_EQ(totals.GetCount(), 2u);
    EXPECT_EQ(totals[CBoundaryKey(1, 2, -1)].BallotsCast[CId(9)], 2);
}

TEST(TypedMapTest, NewEntriesAreDefaultAndTableSizeSurvivesRemoveAll) {
    CIssueInfoMap issues;
    issues.InitHashTable(kIssueInfoTableSize);
    CIssueInfo& info = issues[CId(4)];
    EXPECT_EQ(info.IssueID, 0);
    EXPECT_TRUE(info.Description.empty());
    EXPECT_EQ(info.Candidates.GetSize(), 0);
    // Values can be changed during enumeration, as the totals are.
    for (auto& [key, value] : issues)
        value.MaxSelections = key.GetValue();
    EXPECT_EQ(issues[CId(4)].MaxSelections, 4);
    // RemoveAll drops the entries but keeps the number of buckets, so a reused map enumerates in
    // the same order as a fresh one of that size.
    issues.RemoveAll();
    EXPECT_EQ(issues.GetCount(), 0u);
    EXPECT_EQ(issues.GetHashTableSize(), kIssueInfoTableSize);
    // Resizing a filled table would lose its entries.
    issues[CId(4)];
    // The bare index expression above has inserted an entry, which is why InitHashTable must now
    // refuse. The table size has to be chosen before the first insertion.
    EXPECT_THROW(issues.InitHashTable(17), CAPPException);
}

TEST(TypedMapTest, CopiesDeeplyEntryByEntry) {
    CBoundaryTotals original;
    original.Issues[CId(1)].Votes[CId(1)] = 5;
    original.Issues[CId(1)].WriteIns.Add(CWriteInText{3, "Jane Q. Public"});
    original.Issues[CId(1)].Over = 2;
    original.BallotsCast[CId(1)] = 1;
    original.BallotsCast[CId(18)] = 4;

    // The copy is taken before the source changes, so the nested counts and write-in texts must
    // still show the old values below. Shared storage at any of these levels would let 99 or
    // "changed" through.
    CBoundaryTotals copy = original;
    original.Issues[CId(1)].Votes[CId(1)] = 99;
    original.Issues[CId(1)].WriteIns[0].Text = "changed";

    EXPECT_EQ(copy.Issues[CId(1)].Votes[CId(1)], 5);
    EXPECT_EQ(copy.Issues[CId(1)].Over, 2);
    EXPECT_EQ(copy.Issues[CId(1)].WriteIns[0].Text, "Jane Q. Public");
    // Inserting in the source's order reverses a shared bucket, as an
    // entry-by-entry copy does.
    EXPECT_EQ(Enumerate(original.BallotsCast), (std::vector<std::pair<int, int>>{{18, 4}, {1, 1}}));
    EXPECT_EQ(Enumerate(copy.BallotsCast), (std::vector<std::pair<int, int>>{{1, 1}, {18, 4}}));
}

TEST(TypedArrayTest, GrowsChecksIndexesAndCopies) {
    CRecordIndexArray indexes;
    EXPECT_EQ(indexes.Add(7), 0);
    // The array holds one element here; setting index 4 grows it to five and fills indexes 1 to 3
    // with zero.
    indexes.SetAtGrow(4, 9);
    EXPECT_EQ(indexes.GetSize(), 5);
    EXPECT_EQ(indexes[3], 0);
    EXPECT_EQ(indexes[4], 9);
    // Index 5 equals the size and is the first invalid one. Bad indexes and negative sizes throw
    // instead of touching memory outside the array.
    EXPECT_THROW(indexes[5], CAPPException);
    EXPECT_THROW(indexes[-1], CAPPException);
    EXPECT_THROW(indexes.SetSize(-1), CAPPException);

    CCandidateArray candidates;
    candidates.Add(CCandidateEntry{1, 101, "Maria Alvarez"});
    CCandidateArray copy;
    copy.Copy(candidates);
    candidates[0].Text = "x";
    EXPECT_EQ(copy[0].Text, "Maria Alvarez");
}

TEST(ContainerTest, SerializeDoesNothingOrRaisesTheInternalError) {
    NullArchive archive;
    // Never written: these leave the archive alone...
    EXPECT_NO_THROW(CIssueInfoMap().Serialize(archive));
    EXPECT_NO_THROW(CCountMap().Serialize(archive));
    EXPECT_NO_THROW(CWriteInTextArray().Serialize(archive));
    EXPECT_NO_THROW(CTotalsKeyMap().Serialize(archive));
    // ...and these treat the request as a broken invariant.
    for (auto serialize : std::vector<void (*)(NullArchive&)>{
             [](NullArchive& a) { CCandidateArray().Serialize(a); },
             [](NullArchive& a) { CBallotIssueArray().Serialize(a); },
             [](NullArchive& a) { CRecordIndexArray().Serialize(a); },
             [](NullArchive& a) { CIdTripleMap<int>().Serialize(a); },
         }) {
        try {
            serialize(archive);
            ADD_FAILURE() << "no exception";
        } catch (const CException& e) {
            EXPECT_EQ(CaughtErrorText(e), "Internal Error");
        }
    }
}

TEST(IdTest, PairsAndTriplesWriteTheirIdsInOrder) {
    MemoryFile file;
    CDownloadArchive archive(file);
    CIdPair(CId(880012), CId(101)).Write(archive);
    CIdTriple(CIdPair(CId(1), CId(-1)), CId(0x01020304)).Write(archive);
    CIdPair().Write(archive);
    // Each id is four bytes, low byte first: 880012 is 0x000D6D8C and becomes 8C 6D 0D 00. A pair
    // takes 8 bytes and a triple 12, so 8 + 12 + 8 = 28; the length is given because the string
    // contains zero bytes. Unset ids are written like any other value, as EF BE AD DE.
    EXPECT_EQ(file.bytes(), std::string("\x8C\x6D\x0D\x00\x65\x00\x00\x00"
                                        "\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x04\x03\x02\x01"
                                        "\xEF\xBE\xAD\xDE\xEF\xBE\xAD\xDE",
                                        28));
}
