/*
 * Fills script texts by handing the key and its values, in argument order, to
 * ui::scriptTextFilled; nothing is checked or kept here.
 */
#include "services/ScriptReplaceValue.h"

#include "platform/ui/ScriptValues.h"

namespace utility {

std::string getScriptReplaceValue(const std::string& key, const std::string& value) {
    return ui::scriptTextFilled(key, {value});
}

std::string getScriptReplaceValue(const std::string& key, const std::string& value1,
                                  const std::string& value2) {
    return ui::scriptTextFilled(key, {value1, value2});
}

}  // namespace utility
