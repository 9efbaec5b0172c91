#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// The deployment settings of the game (advert identifiers, service
/// addresses, the house adverts' timings): a flat JSON object in
/// `settings.json`. The file shipped with the game holds every key with its
/// default; a `settings.json` in the data folder, then a file named on the
/// command line, override it key by key. Every key is known here with its
/// type and range, so a misspelt key or a bad value is an error naming the
/// file and the key.
namespace DeploymentSettings {

enum class Type { String, Number };

/// One known key.
struct Key {
    const char* name;
    Type type;
    double min = 0;  ///< Number: inclusive range
    double max = 0;
    const char* meaning;
};

/// Every key the game knows, in the order of the shipped file.
const std::vector<Key>& Keys();

/// Where the shipped file is looked for, in order: next to the binary, then
/// the source tree the game was built from. The first that exists wins.
std::vector<std::string> DefaultFileCandidates();

/// Loads the shipped defaults, then each override file in order (a missing
/// data-folder file is skipped; pass it in `optional`). Returns an error
/// message naming the file and the key, or empty on success. On failure the
/// previous settings are kept.
std::string Load(const std::vector<std::string>& required, const std::vector<std::string>& optional = {});
/// Loads the shipped defaults, a `settings.json` in the data folder, then
/// `commandLineFile` (when not empty; it must exist).
std::string LoadForRun(const std::string& dataFolder, const std::string& commandLineFile);

/// Reads the settings from JSON text (tests), replacing what was loaded;
/// `origin` names the text in error messages.
std::string LoadText(const std::string& jsonText, const std::string& origin);
/// Applies one object of overrides to what is loaded.
std::string Apply(const nlohmann::json& object, const std::string& origin);

/// The value of a String key; empty when not loaded.
std::string GetString(const std::string& key);
/// The value of a Number key; `fallback` when not loaded.
double GetNumber(const std::string& key, double fallback = 0);
bool Has(const std::string& key);
/// Forgets everything loaded.
void Clear();
/// Every loaded key and its value.
nlohmann::json All();

}  // namespace DeploymentSettings
