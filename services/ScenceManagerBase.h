#pragma once

#include "common/FvSingleton.h"

namespace engine {
class Node;
}

// The scene manager as the services see it. The app shell implements it; the user singleton
// and the plaza queries it runs reach the one scene manager through the base singleton
// (FvSingletonBase<ScenceManagerBase>::pInstance()), since the services may not depend on
// the shell.
class ScenceManagerBase : public FvSingletonBase<ScenceManagerBase> {
public:
    // Back to the lobby after a login or a plaza query: removes the loading overlay and, when
    // the lobby flag is 0, enters the lobby and sets the flag to 1.
    virtual void GameBackScence() = 0;
    // A plaza connection failed (its error code) or closed while a query waited (0): shows
    // "error = %d", clears the lobby flag and shows the login scene.
    virtual void SocketError(int code) = 0;
    // Builds the lobby's root node under the parent.
    virtual void init(engine::Node* parent) = 0;

    virtual ~ScenceManagerBase() = default;

protected:
    ScenceManagerBase() = default;
};
