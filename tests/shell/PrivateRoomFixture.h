#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/WidgetFind.h"
#include "services/RoomTestSupport.h"
#include "shell/ShellFixture.h"
#include "shell/ZKPrivateScenceZK.h"

// The private-room scene on its own, logged on at a loopback private-room server, and the
// create requests that server receives.
namespace shelltest {

class PrivateRoomFixture : public roomtest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml"));
        rooms = ZKPrivateScenceZK::create();
        ASSERT_NE(rooms, nullptr);
        harness->scene()->addChild(rooms);
        rooms->hideAll();
        server.acceptPrivateLogon({roomtest::ownUser(US_FREE)});
        other.acceptLogon({roomtest::ownUser(US_FREE)});
    }
    void TearDown() override {
        rooms->removeFromParent();
        harness->frame();
        RoomFixture::TearDown();
    }

    // Taps the widget of that name below `below`, which must be shown.
    void tap(const engine::Node* below, const std::string& name) {
        engine::Node* node = ui::seekByName(below, name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_TRUE(node->isVisibleInTree()) << name;
        harness->tap(centreOf(node));
    }
    static bool selected(const engine::Node* below, const std::string& name) {
        auto* box = ui::findWidget<ui::CheckBox>(below, name);
        EXPECT_NE(box, nullptr) << name;
        return box != nullptr && box->isSelected();
    }

    // The bodies of the create requests (10/402) the private-room server received.
    std::vector<std::vector<uint8_t>> createRequests() const {
        std::vector<std::vector<uint8_t>> bodies;
        for (const peers::ReceivedFrame& frame :
             server.receivedOf(framework::room::kMainPrivate, framework::room::kSubCreatePrivate)) {
            bodies.push_back(frame.body);
        }
        return bodies;
    }
    // CMD_GR_Create_Private as the server reads it: request type, game-count index, public
    // flag, rule bits, 32 zero bytes.
    static std::vector<uint8_t> request(uint8_t type, uint8_t games, uint8_t publicFlag, uint32_t rules) {
        framework::ByteWriter writer;
        writer.u8(type).u8(games).u8(publicFlag).u32(rules).zeros(32);
        return writer.take();
    }
    // Runs until the private-room server has `count` create requests.
    void waitForCreates(std::size_t count) {
        ASSERT_TRUE(runUntil([&] { return createRequests().size() >= count; })) << "create " << count;
        runFor(0.1);
    }

    ZKPrivateScenceZK* rooms = nullptr;
};

}  // namespace shelltest
