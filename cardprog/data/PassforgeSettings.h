#pragma once
// The tool's settings under Software\Quorvane\Passforge, all REG_SZ:
//
//   OrvelDataFile  the host's card data file    default <tmp>OrvelPassletData.txt
//   VRDataFile     the registration file         default <tmp>VoterData.txt
//                  (its folder also receives "Audit.txt")
//   CardComPort    "COM1" to "COM4"              default "COM1"
//
// <tmp> is the tool's own folder for these files, private to the user:
// $XDG_DATA_HOME/passforge/ (else ~/.local/share/passforge/), made with mode
// 700 when missing. Failures are CAPPExceptions.

#include <string>

struct CPassforgeSettings {
    static constexpr const char* kKey = "Software\\Quorvane\\Passforge";

    std::string m_dataFile;
    std::string m_vrDataFile;
    std::string m_comPort;

    // The three defaults (making the private folder when it is missing).
    static CPassforgeSettings Defaults();

    // Creates the key when it is missing ("Failed to create registry key
    // because <cause>") and writes the defaults into it; true when it was
    // created, so the caller runs the setup dialog before reading.
    static bool CreateKeyIfMissing();
    // Fills the values from the store, each one a required string
    // ("Failed to query registry entry <name> because <cause>").
    void LoadRequired();
    // Reads whatever values are present, keeping the current ones for the
    // missing (the setup dialog's reading). The key must exist.
    void LoadPresent();
    // Writes the three values ("Failed to open registry key because <cause>",
    // "Failed to set registry entry <name>").
    void Save() const;

    // "COM1" to "COM4" as port 0 to 3; anything else is CAPPException
    // "Invalid card com port".
    int PortIndex() const;
};

// The private folder of the defaults, ending with "/".
std::string PassforgeDataFolder();
