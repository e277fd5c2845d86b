#include "seat/ZKMJPlayer.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "seat/Card.h"

ZKMJPlayer::ZKMJPlayer(int index, engine::Node* seatNode, uint32_t rule)
    : GamePlayer(nullptr), m_iIdex(index), m_pSeatNode(seatNode), m_dwGameRule(rule) {
    init();
}

ZKMJPlayer::~ZKMJPlayer() = default;
