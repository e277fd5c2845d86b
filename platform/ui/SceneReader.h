#pragma once

#include <string>

namespace engine {
class Node;
}

namespace ui {

class Timeline;

// Reads the editor scene files: JSON documents that describe a node tree (docs/assets.md).
// A name ending in ".csb" is read from the JSON file of the same stem ("Lobby_res/Lobby.csb"
// from "Lobby_res/Lobby.json").
class SceneReader {
public:
    // The tree of a scene file, handed to the release pool; none (with a log line) when the
    // file is missing or not a scene. Nodes of an unknown type are skipped with a log line.
    static engine::Node* createNode(const std::string& fileName);
    // The file's timeline, to be run on the node the file was loaded into; none (with a log
    // line) when the file is missing or has no timeline.
    static Timeline* createTimeline(const std::string& fileName);

    static std::string jsonFileName(const std::string& name);
};

}  // namespace ui
