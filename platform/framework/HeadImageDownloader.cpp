/*
 * Puts head images into sprites by way of two maps keyed by user id, one of cached pictures and
 * one of running downloads. A load is served from the cache if the address matches; otherwise the
 * sprite joins that user's download, which is started or replaced as needed. The reply takes the
 * download out of its map, decodes the bytes, caches the frame and hands it to the sprites that
 * waited.
 */
#include "platform/framework/HeadImageDownloader.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"

namespace {

// Returns the pointer by reference, so getInstance can fill it in while pInstance reads it without
// creating anything and may answer null.
HeadImageDownloader*& instancePointer() {
    static HeadImageDownloader* downloader = nullptr;
    return downloader;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

HeadImageDownloader* HeadImageDownloader::getInstance() {
    if (instancePointer() == nullptr) {
        instancePointer() = new HeadImageDownloader();
    }
    return instancePointer();
}

HeadImageDownloader* HeadImageDownloader::pInstance() {
    return instancePointer();
}

std::string HeadImageDownloader::sizedAddress(const std::string& address) {
    if (!endsWith(address, "/0")) {
        return address;
    }
    // Drops just the final 0 and keeps the slash: "a/0" becomes "a/" and then "a/132". An address
    // ending in "/10" fails the test above and stays as it is.
    return address.substr(0, address.size() - 1) + kHeadImageSize;
}

void HeadImageDownloader::loadHeadImage(engine::Sprite* sprite, const std::string& address,
                                        std::uint32_t userId, bool keepSize) {
    if (sprite == nullptr || address.empty()) {
        ZK_LOGD("HeadImageDownloader: nothing to load for user %u", userId);
        return;
    }
    // The latest load asked for a sprite wins: a seat that changed hands must not get the
    // earlier player's picture when that one arrives late.
    forgetWaitingSprite(sprite);
    const std::string sized = sizedAddress(address);

    auto cached = m_cache.find(userId);
    if (cached != m_cache.end() && cached->second.address == sized) {
        // The counter serves as a clock: a higher lastUse means a more recent use, which is what
        // remember compares when it evicts.
        cached->second.lastUse = ++m_useCounter;
        show(sprite, cached->second.frame.get(), keepSize);
        return;
    }
    auto download = m_downloads.find(userId);
    if (download == m_downloads.end() || download->second.address != sized) {
        startDownload(userId, sized);
        // Looked up again because the iterator may still be end() from before startDownload
        // inserted the entry.
        download = m_downloads.find(userId);
    }
    // The reference held here keeps the sprite alive until the reply, even if its screen lets go
    // of it meanwhile.
    download->second.sprites.push_back({engine::RefPtr<engine::Sprite>(sprite), keepSize});
}

framework::WebImageFrame* HeadImageDownloader::cachedImage(std::uint32_t userId) const {
    auto it = m_cache.find(userId);
    return it == m_cache.end() ? nullptr : it->second.frame.get();
}

void HeadImageDownloader::setWebClient(framework::WebRequestClient* webClient) {
    m_client = webClient;
}

void HeadImageDownloader::reset() {
    m_owner.cancelAll();
    m_downloads.clear();
    m_cache.clear();
    m_client = nullptr;
}

framework::WebRequestClient& HeadImageDownloader::client() {
    return m_client != nullptr ? *m_client : framework::WebRequestClient::shared();
}

void HeadImageDownloader::forgetWaitingSprite(const engine::Sprite* sprite) {
    for (auto& [userId, download] : m_downloads) {
        // Only the sprite is dropped. The download goes on even with no sprite left, and its
        // picture still reaches the cache.
        std::erase_if(download.sprites,
                      [&](const WaitingSprite& waiting) { return waiting.sprite.get() == sprite; });
    }
}

// A user's new address replaces a download still running for the old one; the sprites waiting
// for the old picture get the new one.
void HeadImageDownloader::startDownload(std::uint32_t userId, const std::string& address) {
    Download& download = m_downloads[userId];
    // A new map entry starts with requestId 0, so there is something to cancel only when an
    // earlier download is being replaced.
    if (download.requestId != 0) {
        client().cancel(download.requestId);
    }
    download.address = address;
    download.requestId = client().getBytes(
        address, [this, userId](framework::WebBytesReply& reply) { onDownloaded(userId, reply); },
        &m_owner);
}

void HeadImageDownloader::onDownloaded(std::uint32_t userId, framework::WebBytesReply& reply) {
    auto it = m_downloads.find(userId);
    if (it == m_downloads.end()) {
        return;
    }
    // Taken out of the map before the reply is examined, so a failure leaves no entry behind and a
    // later load starts a new download instead of joining a finished one.
    Download download = std::move(it->second);
    m_downloads.erase(it);
    if (!reply.ok()) {
        ZK_LOGW("HeadImageDownloader: head image of user %u not loaded (%s)", userId,
                framework::webFailureName(reply.failure));
        return;
    }
    auto image = framework::decodeImage(reply.body);
    if (!image) {
        ZK_LOGW("HeadImageDownloader: head image of user %u is not a picture", userId);
        return;
    }
    framework::WebImageFrame* frame =
        framework::WebImageFrame::create("head:" + std::to_string(userId), std::move(*image));
    if (frame == nullptr) {
        return;
    }
    remember(userId, download.address, frame);
    for (const WaitingSprite& waiting : download.sprites) {
        // Held by nobody but this list: its screen is gone, so there is nothing to show it on.
        if (waiting.sprite->referenceCount() > 1) {
            show(waiting.sprite.get(), frame, waiting.keepSize);
        }
    }
}

void HeadImageDownloader::remember(std::uint32_t userId, const std::string& address,
                                   framework::WebImageFrame* frame) {
    // A user who is already cached is overwritten in place and pushes nobody out. For a new user
    // with 128 entries present, the one with the lowest lastUse goes first, so the map stays at
    // 128.
    if (m_cache.size() >= kCacheLimit && m_cache.count(userId) == 0) {
        auto oldest = std::min_element(
            m_cache.begin(), m_cache.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        m_cache.erase(oldest);
    }
    CachedImage& entry = m_cache[userId];
    entry.address = address;
    entry.frame = frame;
    entry.lastUse = ++m_useCounter;
}

void HeadImageDownloader::show(engine::Sprite* sprite, framework::WebImageFrame* frame,
                               bool keepSize) {
    // Read before the frame is set, because the new frame can change the sprite's size. With
    // keepSize a 100x100 sprite is put back to 100x100, while a 0x0 sprite keeps what the frame
    // gave it.
    const engine::Size size = sprite->getContentSize();
    sprite->setSpriteFrame(frame);
    if (keepSize && size.width > 0 && size.height > 0) {
        sprite->setContentSize(size);
    }
}
