#pragma once

#include <string>

// Script texts with their "#" placeholders filled, for banners and invitation texts.
namespace utility {

// The script text stored under `key` (empty when the table lacks it); each non-empty value in
// order takes the first "#" not yet filled. An empty value leaves its "#" for the next value,
// and surplus values and surplus "#" stay as they are.
std::string getScriptReplaceValue(const std::string& key, const std::string& value);
std::string getScriptReplaceValue(const std::string& key, const std::string& value1,
                                  const std::string& value2);

}  // namespace utility
