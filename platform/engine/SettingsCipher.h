#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Encryption at rest for the protected values of the settings store: AES-256-GCM with a random
// key of its own, kept in a file that only its owner can read. Each sealed value carries a fresh
// random nonce; the value's key name is bound in as associated data, so a sealed value moved to
// another key does not open. Values and the key are never logged.
class SettingsCipher {
public:
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kNonceSize = 12;
    static constexpr size_t kTagSize = 16;

    explicit SettingsCipher(std::string keyFilePath);
    ~SettingsCipher();
    SettingsCipher(const SettingsCipher&) = delete;
    SettingsCipher& operator=(const SettingsCipher&) = delete;

    // Reads the key file; false (with a log line) when it is missing or unusable.
    bool loadKey();
    // Reads the key file, or makes a new random key when there is none.
    bool loadOrCreateKey();
    bool hasKey() const { return m_hasKey; }

    // The value sealed as base64 of nonce, ciphertext and tag; none when there is no key or
    // the cipher fails.
    std::optional<std::string> seal(std::string_view plain, std::string_view keyName) const;
    // The plain value, or none when the text is not a value sealed under this key and name.
    std::optional<std::string> open(std::string_view sealed, std::string_view keyName) const;

private:
    bool createKey();
    bool readKeyFile(int fd);

    std::string m_path;
    std::array<unsigned char, kKeySize> m_key{};
    bool m_hasKey = false;
};

}  // namespace engine
