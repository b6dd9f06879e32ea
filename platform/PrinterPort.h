#pragma once
// The report printer: the port named by the program's PrinterComPort setting.
// A name under /dev/ is a device (the roll printer on a parallel or serial
// line), which must exist already; any other name is a file, created afresh
// (emptied when it exists). Either way the port is held exclusively while it
// is open, so two reports never interleave their lines. Lines go out as the
// printer expects them: at most 24 characters, each ended by CR LF.

#include <cstddef>
#include <string>

class CPrinterPort {
public:
    CPrinterPort() = default;
    ~CPrinterPort();  // closes an open port
    CPrinterPort(const CPrinterPort&) = delete;
    CPrinterPort& operator=(const CPrinterPort&) = delete;

    // True when port names a device rather than a file.
    static bool IsDevicePath(const std::string& port);

    // Opens port for writing, exclusively. False (errno set) when the device is
    // missing, the file cannot be created, or another holder has the port. A
    // file this call created is removed again when it fails, so a failed open
    // leaves nothing behind; an existing file is emptied only once the port is held.
    bool Open(const std::string& port);

    // Writes all size bytes; false (errno set) on a failed or short write.
    bool Write(const void* data, std::size_t size);
    // Writes line followed by CR LF.
    bool WriteLine(const std::string& line);

    // Releases the port; true when the close succeeded.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Whether report lines go straight to the printer port (true) or through the
// system's printing (false): with the reverse print order set, which only the
// roll printer honours, and whenever the port is a file.
bool PrintsToPrinterPort(const std::string& port, bool printReverse);

// The position in the report of the n-th line sent out of count: with the
// reverse print order the last line goes first, since the roll printer's
// paper comes out upside down.
inline std::size_t PrintedLineIndex(std::size_t n, std::size_t count, bool printReverse) {
    return printReverse ? count - 1 - n : n;
}
