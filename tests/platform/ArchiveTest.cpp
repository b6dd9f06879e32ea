/*
 * Drives CArchive in both directions: values are stored into memory and compared byte for byte
 * with strings built by small little-endian helpers, then those same bytes are loaded again. The
 * two serializable classes carry no data, so an object record is just a tag, preceded by a class
 * description where the class is new. Hand-made damaged records go through one helper that turns
 * the thrown exception into its cause. A load has to ask for values in the order they were stored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace {

class CArchiveItem : public CObject {
    DECLARE_SERIAL(CArchiveItem)
};
// The 1 is the schema number stored with the class name; ClassRecord defaults to the same value,
// and a record with schema 2 is refused.
IMPLEMENT_SERIAL(CArchiveItem, 1)

class CArchiveOther : public CObject {
    DECLARE_SERIAL(CArchiveOther)
};
IMPLEMENT_SERIAL(CArchiveOther, 1)

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

std::string Word(unsigned value) {
    return Bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF)});
}

std::string DWord(std::uint32_t value) {
    // The low word goes first, so 70000 (0x11170) becomes 70 11 01 00.
    return Word(value & 0xFFFF) + Word(value >> 16);
}

// Builds what announces a class on its first use: the new-class tag 0xFFFF, schema, name length
// and name, each number a word. For CArchiveItem that is FF FF 01 00 0C 00 and twelve letters,
// with no terminator.
std::string ClassRecord(const std::string& name, unsigned schema = 1) {
    return Word(0xFFFF) + Word(schema) + Word(static_cast<unsigned>(name.size())) + name;
}

// Reads up to the given number of objects and returns the cause of the first exception, or none
// when every read succeeds. A count of 2 lets a valid first record set up class 1 and object 2
// before the damaged tag is met.
CArchiveException::Cause LoadFailure(const std::string& bytes, int objects) {
    CArchive ar(CArchive::load, "sample.bin", bytes);
    try {
        for (int i = 0; i < objects; ++i)
            ar.ReadObject(*RUNTIME_CLASS(CArchiveItem));
    } catch (const CArchiveException& e) {
        return static_cast<CArchiveException::Cause>(e.m_cause);
    }
    return CArchiveException::none;
}

}  // namespace

TEST(ArchiveTest, StringLengthTakesTheShortestFormAndReadsBack) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // One byte serves up to 254, since 0xFF announces a word. The word serves up to 0xFFFD,
    // because 0xFFFE there marks a wide string and 0xFFFF announces a double word, so length
    // 0xFFFE already needs the longest form.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF}) + Word(255)},
        {0xFFFD, Bytes({0xFF}) + Word(0xFFFD)},
        {0xFFFE, Bytes({0xFF}) + Word(0xFFFF) + DWord(0xFFFE)},
        {0x10001, Bytes({0xFF}) + Word(0xFFFF) + DWord(0x10001)},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'a');
        CArchive out(CArchive::store, "strings");
        out.WriteString(text);
        EXPECT_EQ(out.GetStoredBytes(), c.prefix + text) << c.length;

        CArchive in(CArchive::load, "strings", out.GetStoredBytes());
        EXPECT_EQ(in.ReadString(), text) << c.length;
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
}

TEST(ArchiveTest, WideStringsReadAsWindows1252) {
    // "A", the euro sign, a character the code page lacks, e-acute.
    const std::string wide = Bytes({0xFF}) + Word(0xFFFE) + Bytes({4}) + Word('A') + Word(0x20AC) +
                             Word(0x4E2D) + Word(0xE9);
    // The string behind the wide one proves that four characters took eight bytes; a reader
    // counting bytes would stop halfway and misread the z.
    CArchive in(CArchive::load, "wide", wide + Bytes({0x01, 'z'}));
    EXPECT_EQ(in.ReadString(), Bytes({'A', 0x80, '?', 0xE9}));
    EXPECT_EQ(in.ReadString(), "z");

    // A wide length beyond what remains is the end of the file, before
    // anything is reserved.
    CArchive huge(CArchive::load, "wide", Bytes({0xFF}) + Word(0xFFFE) + Bytes({0xFF}) + Word(0xFFFF) +
                                              DWord(0x7FFFFFFF) + "ab");
    EXPECT_THROW(huge.ReadString(), CArchiveException);
}

TEST(ArchiveTest, CountsAboveAWordTakeTheEscape) {
    CArchive out(CArchive::store, "counts");
    out.WriteCount(0xFFFE);
    // 0xFFFF fits a word but is the escape itself, so it is written as the escape followed by a
    // double word.
    out.WriteCount(0xFFFF);
    out.WriteCount(70000);
    EXPECT_EQ(out.GetStoredBytes(), Word(0xFFFE) + Word(0xFFFF) + DWord(0xFFFF) + Word(0xFFFF) + DWord(70000));
    CArchive in(CArchive::load, "counts", out.GetStoredBytes());
    EXPECT_EQ(in.ReadCount(), 0xFFFEu);
    EXPECT_EQ(in.ReadCount(), 0xFFFFu);
    EXPECT_EQ(in.ReadCount(), 70000u);
}

TEST(ArchiveTest, ClassesAndObjectsShareOneCounter) {
    CArchiveItem a, b;
    CArchiveOther c, d;
    CArchive out(CArchive::store, "objects");
    out.WriteObject(&a);      // class 1, object 2
    out.WriteObject(&b);      // object 3
    out.WriteObject(nullptr);  // no number
    out.WriteObject(&c);      // class 4, object 5
    out.WriteObject(&d);      // object 6
    out.WriteObject(&a);      // written again as a new object: 7
    // The tag of a known class is its number with 0x8000 added, so class 4 becomes 0x8004, and a
    // null pointer is a zero word.
    const std::string expected = ClassRecord("CArchiveItem") + Word(0x8001) + Word(0) + ClassRecord("CArchiveOther") +
                                 Word(0x8004) + Word(0x8001);
    EXPECT_EQ(out.GetStoredBytes(), expected);

    CArchive in(CArchive::load, "objects", expected);
    EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveItem)), nullptr);
    EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveItem)), nullptr);
    EXPECT_EQ(in.ReadObject(*RUNTIME_CLASS(CArchiveItem)), nullptr);
    auto other = in.ReadObject(*RUNTIME_CLASS(CArchiveOther));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetRuntimeClass(), RUNTIME_CLASS(CArchiveOther));
    EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveOther)), nullptr);
    EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveItem)), nullptr);
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(ArchiveTest, ClassNumbersFromTheBigRangeTakeTheLongTag) {
    // Objects of one class fill the counter so that a second class takes
    // number 0x7FFE (the last short tag, 0xFFFE) or 0x7FFF (the first that
    // needs the long tag, since 0xFFFF is the new-class tag).
    struct Case {
        std::size_t items;
        std::string otherTag;
    };
    const Case cases[] = {
        {0x7FFC, Word(0xFFFE)},
        {0x7FFD, Word(0x7FFF) + DWord(0x80007FFF)},
    };
    for (const Case& c : cases) {
        // Class 1 and 0x7FFC items use numbers up to 0x7FFD, leaving 0x7FFE for the next class;
        // one item more pushes that class to 0x7FFF.
        std::vector<CArchiveItem> items(c.items);
        CArchiveOther first, second;
        CArchive out(CArchive::store, "big");
        for (const CArchiveItem& item : items)
            out.WriteObject(&item);
        out.WriteObject(&first);
        out.WriteObject(&second);
        out.WriteObject(&items[0]);
        const std::string& bytes = out.GetStoredBytes();
        // Covers the last three objects: first brings its class record, second refers back to it
        // in short or long form, and the repeated item still uses the short tag of class 1.
        const std::string tail = ClassRecord("CArchiveOther") + c.otherTag + Word(0x8001);
        ASSERT_GE(bytes.size(), tail.size());
        EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail) << c.items;

        CArchive in(CArchive::load, "big", bytes);
        for (std::size_t i = 0; i < items.size(); ++i)
            ASSERT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveItem)), nullptr);
        EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveOther)), nullptr);
        EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveOther)), nullptr);
        EXPECT_NE(in.ReadObject(*RUNTIME_CLASS(CArchiveItem)), nullptr);
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
}

TEST(ArchiveTest, DamagedObjectRecordsAreRefused) {
    const std::string item = ClassRecord("CArchiveItem");
    struct Case {
        const char* what;
        std::string bytes;
        int objects;
        CArchiveException::Cause cause;
    };
    // After one valid item the counter stands at object 2, so 0x8002 names an object where a class
    // is needed and 0x8009 names nothing yet. A tag without the top bit is a reference to an
    // earlier object, which is refused even though object 2 exists.
    const Case cases[] = {
        {"cut inside the class name", item.substr(0, item.size() - 2), 1, CArchiveException::endOfFile},
        {"cut before the tag", item, 2, CArchiveException::endOfFile},
        {"another class's name", ClassRecord("CArchiveOther"), 1, CArchiveException::badClass},
        {"an unknown class's name", ClassRecord("CNoSuchStyle"), 1, CArchiveException::badClass},
        {"a class name too long", ClassRecord(std::string(64, 'C')), 1, CArchiveException::badClass},
        {"schema 2", ClassRecord("CArchiveItem", 2), 1, CArchiveException::badSchema},
        {"class tag before any class", Word(0x8001), 1, CArchiveException::badIndex},
        {"class tag naming an object", item + Word(0x8002), 2, CArchiveException::badIndex},
        {"class tag beyond the counter", item + Word(0x8009), 2, CArchiveException::badIndex},
        {"reference back to an object", item + Word(0x0002), 2, CArchiveException::badIndex},
        {"long reference back to an object", item + Word(0x7FFF) + DWord(2), 2, CArchiveException::badIndex},
        {"long class tag beyond the counter", item + Word(0x7FFF) + DWord(0x80001234), 2,
         CArchiveException::badIndex},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadFailure(c.bytes, c.objects), c.cause) << c.what;
}

TEST(ArchiveTest, ErrorsNameTheFileAndWhatIsWrong) {
    try {
        CArchive in(CArchive::load, "/media/election/layout.sty", Word(0x8001));
        in.ReadObject(*RUNTIME_CLASS(CArchiveItem));
        FAIL() << "read a class tag before any class";
    } catch (const CArchiveException& e) {
        // rfind with position 0 can match only at the start, so the file name must open the
        // message.
        EXPECT_EQ(e.GetMessage().rfind("/media/election/layout.sty has a bad format. ", 0), 0u) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("class number 1"), std::string::npos) << e.GetMessage();
    }
    CArchive short_(CArchive::load, "short.sty", Bytes({1}));
    try {
        short_.ReadWord();
        FAIL() << "read past the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetMessage(), "An attempt was made to access short.sty past its end.");
    }
}
