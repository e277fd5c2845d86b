#pragma once

// Routes the Java part's two WeiXin callbacks to the WeiXin mission (made when needed).
// Idempotent; the WeiXin mission installs them when it is made, and start-up may install them
// earlier so that an answer arriving first still finds the mission.
void installWeiXinBridgeCallbacks();
