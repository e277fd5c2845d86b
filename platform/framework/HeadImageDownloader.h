#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/framework/WebImageFrame.h"
#include "platform/framework/WebRequest.h"

namespace engine {
class Sprite;
}

// Fetches players' head images by their web address and shows them in sprites. Pictures are
// cached per user id; the same user's picture under the same address is fetched once. A failed
// download, or bytes that are not a picture, leave the sprite as it was. Main thread only.
class HeadImageDownloader {
public:
    // The size the head images are asked for: an address ending in "/0" (the original picture)
    // asks for "/132" instead.
    static constexpr const char* kHeadImageSize = "132";
    // Pictures kept at most; the one used longest ago goes first.
    static constexpr std::size_t kCacheLimit = 128;

    static HeadImageDownloader* getInstance();
    static HeadImageDownloader* pInstance();

    // Loads the picture at `address` into `sprite`, cached under `userId`. With `keepSize` the
    // picture takes the sprite's present size (an empty sprite takes the picture's). A cached
    // picture is shown at once; otherwise it is shown when it arrives, unless the sprite has gone
    // by then (nobody but the downloader holds it) or was given another picture to load since.
    void loadHeadImage(engine::Sprite* sprite, const std::string& address, std::uint32_t userId,
                       bool keepSize = true);

    // The address actually fetched for `address`.
    static std::string sizedAddress(const std::string& address);

    // The cached picture of a user, none when there is none.
    framework::WebImageFrame* cachedImage(std::uint32_t userId) const;
    std::size_t downloadsInFlight() const { return m_downloads.size(); }

    // Uses another web client (tests); none restores the program's client.
    void setWebClient(framework::WebRequestClient* client);
    // Drops the cache and every download and goes back to the program's web client (tests).
    void reset();

private:
    struct CachedImage {
        std::string address;
        engine::RefPtr<framework::WebImageFrame> frame;
        std::uint64_t lastUse = 0;
    };
    struct WaitingSprite {
        engine::RefPtr<engine::Sprite> sprite;
        bool keepSize = true;
    };
    struct Download {
        std::string address;
        int requestId = 0;
        std::vector<WaitingSprite> sprites;
    };

    HeadImageDownloader() = default;

    framework::WebRequestClient& client();
    void forgetWaitingSprite(const engine::Sprite* sprite);
    void startDownload(std::uint32_t userId, const std::string& address);
    void onDownloaded(std::uint32_t userId, framework::WebBytesReply& reply);
    void remember(std::uint32_t userId, const std::string& address,
                  framework::WebImageFrame* frame);
    static void show(engine::Sprite* sprite, framework::WebImageFrame* frame, bool keepSize);

    std::map<std::uint32_t, CachedImage> m_cache;
    std::map<std::uint32_t, Download> m_downloads;
    std::uint64_t m_useCounter = 0;
    framework::WebRequestClient* m_client = nullptr;
    framework::WebRequestOwner m_owner;
};
