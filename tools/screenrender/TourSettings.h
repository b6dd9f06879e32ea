#pragma once
// The settings store of a screen tour: values written as the programs'
// installers would, under a settings root of the tour's own.

#include <cstdint>
#include <filesystem>
#include <string>

namespace screenrender {

// Points the settings store at root (made when missing) for what follows.
void UseSettingsRoot(const std::filesystem::path& root);
void SetString(const std::string& key, const std::string& name, const std::string& value);
void SetDword(const std::string& key, const std::string& name, std::uint32_t value);

}  // namespace screenrender
