#pragma once
// Passforge on a desk of its own: its settings root, its private folder
// with the host's card data file and the watched registration file, a card
// reader simulator. A registration file is dropped, the tool's poll finds
// it, and the worker presses Create Card in the entry dialog it opens.

#include <filesystem>
#include <string>

#include "ModalScript.h"
#include "ReaderSimulator.h"
#include "SampleElection.h"
#include "TestSupport.h"
#include "VoterPlan.h"

namespace day {

class PassforgeScene {
public:
    PassforgeScene(const SampleElection& election, ModalScript& script);

    // The card written for the voter's registration line, as it left the reader.
    readersim::SimCard WriteCard(const Voter& voter);

    bool RegistrationFileLeft() const { return std::filesystem::exists(RegistrationPath()); }
    // The lines of the tool's audit file.
    std::string AuditText() const;

private:
    std::filesystem::path RegistrationPath() const { return m_files / "VoterData.txt"; }
    void WriteSettings() const;

    const SampleElection& m_election;
    ModalScript& m_script;
    testsupport::TempDir m_settingsRoot, m_files;
    readersim::PtyReader m_reader{readersim::Kind::BinaryMotor};
};

}  // namespace day
