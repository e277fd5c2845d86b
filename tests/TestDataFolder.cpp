// Every test program keeps the app's data (settings, key file, voice and capture files) in a
// fresh folder of its own, so no test reads or writes the user's real data folder and test
// processes running side by side never share a settings file.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestDataFolder {
public:
    TestDataFolder() {
        if (std::getenv("ZK_DATA_DIR") != nullptr) {
            return;  // the caller chose a folder on purpose
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zktest-data-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        m_folder = pattern;
        setenv("ZK_DATA_DIR", m_folder.c_str(), 1);
    }

    ~TestDataFolder() {
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

private:
    std::string m_folder;
};

const TestDataFolder testDataFolder;

}  // namespace
