/*
 * Seals and opens texts with AES-256-GCM through OpenSSL, under one random key that is kept in a
 * file and cached in memory. Either loadKey or loadOrCreateKey has to succeed first; until then
 * seal and open return nothing. Sealing lays out nonce, ciphertext and tag in one buffer and
 * encodes it as base64; opening cuts the decoded bytes at the same offsets and returns the text
 * only if the tag matches. A key that cannot be read in full or stored is wiped from memory and
 * not used.
 */
#include "platform/engine/SettingsCipher.h"

#include "platform/engine/Log.h"
#include "platform/engine/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The result may be null when the allocation fails, which is why callers test the context first in
// their chain of calls.
CipherContext newContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

std::string toBase64(const std::vector<unsigned char>& bytes) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock writes at the end. For 28 bytes that is 4 * 10 + 1 = 41, cut to 40 below.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::vector<unsigned char>> fromBase64(std::string_view text) {
    // Base64 with padding comes in groups of four. Ruling out the empty text also keeps the look
    // at the last characters below within bounds.
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // The decoder counts the padding characters as zero bytes.
    size_t padding = 0;
    // "QQ==" decodes to three bytes, of which two stand for padding, so one byte remains.
    while (padding < 2 && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

}  // namespace

SettingsCipher::SettingsCipher(std::string keyFilePath) : m_path(std::move(keyFilePath)) {}

// OPENSSL_cleanse is used because a compiler may drop an ordinary memset on memory that is about
// to die.
SettingsCipher::~SettingsCipher() { OPENSSL_cleanse(m_key.data(), m_key.size()); }

bool SettingsCipher::loadKey() {
    if (m_hasKey) {
        return true;
    }
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. A missing
    // file is normal before the first key is made, so that case gets no log line here.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) {
            ZK_LOGE("settings: cannot open the key file %s: %s", m_path.c_str(), std::strerror(errno));
        }
        return false;
    }
    const bool ok = readKeyFile(fd);
    ::close(fd);
    return ok;
}

bool SettingsCipher::readKeyFile(int fd) {
    struct stat info {};
    // Checked on the open descriptor rather than the path, so the answers belong to the very file
    // that is read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kKeySize)) {
        ZK_LOGE("settings: the key file %s is not a key; protected values cannot be read", m_path.c_str());
        return false;
    }
    // Only the owner may read the key; a looser mode left by a copy or a restore is narrowed.
    if ((info.st_mode & 077) != 0) {
        ZK_LOGW("settings: the key file %s was readable by others; its mode is set to 0600", m_path.c_str());
        ::fchmod(fd, 0600);
    }
    size_t done = 0;
    while (done < kKeySize) {
        const ssize_t n = ::read(fd, m_key.data() + done, kKeySize - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read of zero bytes means the file ended before the whole key arrived. The part already
        // read is wiped and m_hasKey stays false, so a partial key is never used.
        if (n <= 0) {
            ZK_LOGE("settings: cannot read the key file %s", m_path.c_str());
            OPENSSL_cleanse(m_key.data(), m_key.size());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_hasKey = true;
    return true;
}

bool SettingsCipher::loadOrCreateKey() {
    if (loadKey()) {
        return true;
    }
    if (::access(m_path.c_str(), F_OK) == 0) {
        // A key file that exists but does not load is kept: replacing it would lose for good
        // every value sealed under it.
        return false;
    }
    // When another process links its key first, createKey fails and loadKey then picks up that
    // key, so both processes seal under the same one.
    return createKey() || loadKey();
}

// The key is written to a temporary file made with O_EXCL and mode 0600, then linked under its
// name: the name never points at a half-written key, and two processes racing here end up with
// the one key that was linked first.
bool SettingsCipher::createKey() {
    std::array<unsigned char, kKeySize> fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        ZK_LOGE("settings: no random key could be made; protected values are not stored");
        return false;
    }
    const std::string folder = m_path.substr(0, m_path.find_last_of('/'));
    if (!settingsfile::ensureFolder(folder) || !settingsfile::keepFolderToOwner(folder)) {
        ZK_LOGE("settings: the key folder %s cannot be used; protected values are not stored", folder.c_str());
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return false;
    }
    // The process id keeps two processes off each other's temporary file. One left behind under
    // the same id is removed first, since O_EXCL would refuse it.
    const std::string temporary = m_path + ".new" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        ZK_LOGE("settings: cannot create the key file %s: %s", m_path.c_str(), std::strerror(errno));
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return false;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(fresh.data()), fresh.size());
    // Synced before it is linked, so that after a crash the final name does not lead to a file
    // whose bytes never reached the disk.
    const bool written = settingsfile::writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // Unlike rename, link fails with EEXIST when the name is taken and so cannot replace a key
    // that is already in use.
    const bool linked = written && closed && ::link(temporary.c_str(), m_path.c_str()) == 0;
    // Saved before the unlink below can change it.
    const int reason = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        OPENSSL_cleanse(fresh.data(), fresh.size());
        if (reason != EEXIST) {
            ZK_LOGE("settings: cannot write the key file %s: %s", m_path.c_str(), std::strerror(reason));
        }
        return false;
    }
    // Taken over only once the file is linked, so no value is sealed under a key that was not
    // stored.
    m_key = fresh;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    m_hasKey = true;
    return true;
}

std::optional<std::string> SettingsCipher::seal(std::string_view plain, std::string_view keyName) const {
    if (!m_hasKey) {
        return std::nullopt;
    }
    // A text of 5 bytes needs 12 + 5 + 16 = 33: the body starts at offset 12 and the tag at 17.
    std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
    unsigned char* nonce = out.data();
    unsigned char* body = out.data() + kNonceSize;
    // GCM loses its protection if a nonce is used twice under one key, so every call draws a new
    // one, even for an unchanged value.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) {
        ZK_LOGE("settings: no random nonce could be made");
        return std::nullopt;
    }
    CipherContext context = newContext();
    int length = 0;
    int finalLength = 0;
    // The order is fixed: the update without an output buffer feeds in the key name as associated
    // data and must come before the text, and the tag exists only after the final call. GCM adds
    // no padding, so the ciphertext is as long as the text and the tag follows directly.
    const bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), nonce) == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(keyName.data()),
                             static_cast<int>(keyName.size())) == 1
        && EVP_EncryptUpdate(context.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                             static_cast<int>(plain.size())) == 1
        && EVP_EncryptFinal_ex(context.get(), body + length, &finalLength) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                               body + plain.size()) == 1;
    if (!ok) {
        ZK_LOGE("settings: sealing a protected value failed");
        return std::nullopt;
    }
    return toBase64(out);
}

std::optional<std::string> SettingsCipher::open(std::string_view sealed, std::string_view keyName) const {
    if (!m_hasKey) {
        return std::nullopt;
    }
    const std::optional<std::vector<unsigned char>> bytes = fromBase64(sealed);
    // Exactly 28 bytes is still valid: it is a sealed empty text.
    if (!bytes || bytes->size() < kNonceSize + kTagSize) {
        return std::nullopt;
    }
    const size_t bodySize = bytes->size() - kNonceSize - kTagSize;
    const unsigned char* nonce = bytes->data();
    const unsigned char* body = bytes->data() + kNonceSize;
    // Copied because EVP_CIPHER_CTX_ctrl takes a non-const pointer.
    std::vector<unsigned char> tag(body + bodySize, body + bodySize + kTagSize);
    std::string plain(bodySize, '\0');
    CipherContext context = newContext();
    int length = 0;
    int finalLength = 0;
    // The text is already decrypted before the final call compares the tag, so plain must not
    // leave this function until the whole chain has succeeded. A different key, key name or
    // changed byte makes that last call fail.
    const bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, m_key.data(), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(keyName.data()),
                             static_cast<int>(keyName.size())) == 1
        && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, body,
                             static_cast<int>(bodySize)) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + length,
                               &finalLength) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

}  // namespace engine
