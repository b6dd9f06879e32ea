// The programs a polling place installs carry nothing that drives them but a
// voter's touch, a worker's input and the card reader: no demonstration
// script driver, no screenshot writer, and no environment variable of their
// own besides the settings root MARVESSA_REGISTRY. The demonstration build of
// the terminal, which links the script driver, shows that the check sees one.

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One ELF file's sections, by name.
class ElfFile {
public:
    explicit ElfFile(const fs::path& file) : m_bytes(WholeFile(file)) {
        if (m_bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(m_bytes.data(), ELFMAG, SELFMAG) != 0 ||
            m_bytes[EI_CLASS] != ELFCLASS64)
            throw std::runtime_error(file.string() + " is not a 64-bit ELF file");
    }

    // The section's bytes, empty when the file has no such section.
    std::string Section(const std::string& name) const {
        const auto header = Read<Elf64_Ehdr>(0);
        const auto names = Read<Elf64_Shdr>(header.e_shoff + std::uint64_t(header.e_shstrndx) * header.e_shentsize);
        for (unsigned i = 0; i < header.e_shnum; ++i) {
            const auto section = Read<Elf64_Shdr>(header.e_shoff + std::uint64_t(i) * header.e_shentsize);
            if (section.sh_type == SHT_NOBITS)
                continue;
            if (CString(names.sh_offset + section.sh_name) == name)
                return Bytes(section.sh_offset, section.sh_size);
        }
        return {};
    }

private:
    // The file at once: a program built for debugging runs to tens of megabytes.
    static std::string WholeFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(fs::file_size(file), '\0');
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw std::runtime_error("cannot read " + file.string());
        return bytes;
    }

    template <class T>
    T Read(std::uint64_t offset) const {
        T value{};
        std::memcpy(&value, Bytes(offset, sizeof(T)).data(), sizeof(T));
        return value;
    }
    std::string Bytes(std::uint64_t offset, std::uint64_t size) const {
        if (offset > m_bytes.size() || size > m_bytes.size() - offset)
            throw std::runtime_error("ELF section outside the file");
        return m_bytes.substr(offset, size);
    }
    // The NUL-ended string at offset (the file's bytes end in the string's own NUL).
    std::string CString(std::uint64_t offset) const {
        if (offset >= m_bytes.size())
            throw std::runtime_error("ELF name outside the file");
        return std::string(m_bytes.c_str() + offset);
    }

    std::string m_bytes;
};

// Whether text looks like an environment variable's name: capitals and
// digits in words joined by underscores, as FOO_BAR.
bool LooksLikeVariable(const std::string& text) {
    if (text.empty() || text.front() < 'A' || text.front() > 'Z' || text.back() == '_' ||
        text.find('_') == std::string::npos || text.find("__") != std::string::npos)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The constant strings of a section that look like environment variable names.
std::set<std::string> VariableShapedStrings(const std::string& section) {
    std::set<std::string> found;
    std::size_t start = 0;
    while (start < section.size()) {
        std::size_t end = section.find('\0', start);
        if (end == std::string::npos)
            end = section.size();
        std::string text = section.substr(start, end - start);
        if (LooksLikeVariable(text))
            found.insert(std::move(text));
        start = end + 1;
    }
    return found;
}

// A variable of our own, or one named for a script, screenshots, a console or a demonstration.
bool DrivesAProgram(const std::string& name) {
    if (name == "MARVESSA_REGISTRY")
        return false;
    for (const char* prefix : {"CASTWELL_", "ROLLWRIGHT_", "PASSFORGE_", "PASSLET_", "MARVESSA_"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    for (const char* word : {"SCRIPT", "SHOT", "CONSOLE", "DEMO"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// What in the program could drive it besides its users and its reader.
std::vector<std::string> TestHooksIn(const fs::path& program) {
    const ElfFile elf(program);
    std::vector<std::string> hooks;
    for (const std::string& name : VariableShapedStrings(elf.Section(".rodata")))
        if (DrivesAProgram(name))
            hooks.push_back("environment variable " + name);
    // The script driver, and a writer of window pictures (grabbing a window and saving it).
    for (const char* table : {".dynstr", ".strtab"}) {
        const std::string symbols = elf.Section(table);
        for (const char* symbol : {"DemoScript", "7QWidget4grab", "7QPixmap4save", "6QImage4save"})
            if (symbols.find(symbol) != std::string::npos &&
                std::find(hooks.begin(), hooks.end(), std::string("symbol ") + symbol) == hooks.end())
                hooks.push_back(std::string("symbol ") + symbol);
    }
    return hooks;
}

fs::path Built(const char* relative) {
    return fs::path(MARVESSA_BINARY_DIR) / relative;
}

}  // namespace

TEST(InstalledPrograms, CarryNoTestHooks) {
    for (const char* program : {"terminal/castwell", "checkin/rollwright", "cardprog/passforge", "cardlib/libpasslet.so"}) {
        ASSERT_TRUE(fs::exists(Built(program))) << program;
        const std::vector<std::string> hooks = TestHooksIn(Built(program));
        EXPECT_TRUE(hooks.empty()) << program << ": " << ::testing::PrintToString(hooks);
    }
}

TEST(InstalledPrograms, TheCheckSeesTheDemonstrationDriver) {
    const fs::path demo = Built("tools/demo/castwell-demo");
    ASSERT_TRUE(fs::exists(demo));
    const std::vector<std::string> hooks = TestHooksIn(demo);
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "symbol DemoScript"), hooks.end()) << ::testing::PrintToString(hooks);
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "symbol 7QWidget4grab"), hooks.end());
}
