/*
 * Checks a text format of quoted strings and bare numbers in both directions. An archive made
 * without text stores, and one made from text reads; using either the wrong way throws. Reading
 * has no end marker: running out of text, an unfinished string, an overlong token and a stray
 * letter all raise the same "Internal Error". Callers therefore have to read as many fields as
 * were written, and in the same order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TestSupport.h"
#include "election/util/APPException.h"
#include "election/util/TokenArchive.h"

namespace {

// Reads every token of text as a string; "!" stands for the internal error
// that ends the reading.
std::vector<std::string> ReadAll(const std::string& text) {
    CTokenArchive archive(text);
    std::vector<std::string> tokens;
    // The loop has no end test and relies on the exception to stop it. Another message is kept in
    // full, so it would stand out from "!".
    for (;;) {
        try {
            std::string token;
            archive.ReadString(token);
            tokens.push_back(token);
        } catch (const CAPPException& e) {
            tokens.push_back(e.GetMessage() == "Internal Error" ? "!" : e.GetMessage());
            return tokens;
        }
    }
}

}  // namespace

TEST(TokenArchive, WritesQuotedStringsAndNumbers) {
    CTokenArchive archive;
    EXPECT_TRUE(archive.IsStoring());
    archive.WriteString("O'Neil");
    EXPECT_EQ(archive.GetText(), R"("O\'Neil")");
    // Seven characters with the escape, plus two quotes, make 9.
    EXPECT_EQ(archive.GetText().size(), 9u);
    archive.WriteString("Smith");
    archive.WriteUnsigned(4294967295u);
    archive.WriteString("");
    archive.WriteString(R"(a"b\c)");
    // A number is followed by a space, while strings need no separator because their quotes mark
    // where they end.
    EXPECT_EQ(archive.GetText(), R"("O\'Neil""Smith"4294967295 """a\"b\\c")");
    EXPECT_EQ(QuoteString(R"('"\)"), R"("\'\"\\")");
}

TEST(TokenArchive, ReadsTokensUntilTheTextEnds) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // A token may have 255 characters, whether quoted or made of digits; one more ends the
    // reading. The quotes themselves do not count.
    const std::string longest(255, 'x');
    const std::string digits(255, '9');
    const std::vector<Case> cases = {
        {R"("O\'Neil""Smith")", {"O'Neil", "Smith", "!"}},
        {" , 42 -7", {"42", "-7", "!"}},
        {R"("first", "second", "unterminated)", {"first", "second", "!"}},
        {R"("")", {"", "!"}},
        {"", {"!"}},
        {" ,\t\r\n, ", {"!"}},
        {R"("a\"b\\c" +5,-)", {R"(a"b\c)", "+5", "-", "!"}},
        {"12ab", {"12", "!"}},  // a letter starts no token
        {R"("ends in a backslash\)", {"!"}},
        {"\"" + longest + "\"", {longest, "!"}},
        {"\"" + longest + "y\" 1", {"!"}},  // 256 characters are too many
        {digits + " " + digits + "9", {digits, "!"}},
        {"\"caf\xE9\" 1", {"caf\xE9", "1", "!"}},  // Windows-1252 bytes pass through
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.text), c.tokens) << c.text;
}

TEST(TokenArchive, WrittenTextReadsBack) {
    // The fields hold what could confuse the reader: quotes, a closing backslash, a comma, an
    // empty text and a string of digits.
    const std::vector<std::string> fields = {"O'Neil", "Mary \"Mo\"", "", "C:\\path\\", "1984", "12 Elm St, Apt 3"};
    CTokenArchive writer;
    for (const std::string& field : fields)
        writer.WriteString(field);
    writer.WriteUnsigned(0);
    writer.WriteUnsigned(17);

    CTokenArchive reader(writer.GetText());
    EXPECT_FALSE(reader.IsStoring());
    for (const std::string& field : fields) {
        std::string value;
        reader.ReadString(value);
        EXPECT_EQ(value, field);
    }
    std::int32_t number = -1;
    reader.ReadInt(number);
    EXPECT_EQ(number, 0);
    reader.ReadInt(number);
    EXPECT_EQ(number, 17);
    // Reading past the last number throws and does not return 0, which would look like a stored
    // value.
    EXPECT_THROW(reader.ReadInt(number), CAPPException);
}

TEST(TokenArchive, ReadIntConvertsTheTokenText) {
    // Conversion takes the leading number and ignores the rest, so "12ab" gives 12. Text that
    // starts with a letter or a space gives 0, and numbers out of range stop at INT_MAX or
    // INT_MIN.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"-", 0},
        {R"("12ab")", 12},
        {R"("abc")", 0},
        {R"("")", 0},
        {R"(" 3")", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& [text, expected] : cases) {
        CTokenArchive archive(text);
        // Starting from 1234 proves that the zero results are really written and not left over.
        std::int32_t value = 1234;
        archive.ReadInt(value);
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(TokenArchive, EachDirectionRefusesTheOther) {
    CTokenArchive writer;
    std::string text;
    std::int32_t number = 0;
    EXPECT_THROW(writer.ReadString(text), CAPPException);
    EXPECT_THROW(writer.ReadInt(number), CAPPException);
    CTokenArchive reader("\"x\"");
    EXPECT_THROW(reader.WriteString("y"), CAPPException);
    EXPECT_THROW(reader.WriteUnsigned(1), CAPPException);
    // The two refused writes must leave the reader where it was, so its token can still be read.
    reader.ReadString(text);
    EXPECT_EQ(text, "x");

    testsupport::SaveFuzzSeed("token_archive", "registration",
                              "2, 31, \"Smith\", \"O\\'Neil\", \"\", -7 +5 \"unterminated");
}
