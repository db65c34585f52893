/*
 * Prefixes the stored message with its line number; only the prefix follows a later language
 * change.
 */
#include "core/yaml/yaml_error.h"

#include "core/text/language.h"

namespace Core {

std::string YAMLError::description() const {
    std::string number = std::to_string(line_);
    return localized("Line " + number + ": " + message_, "第 " + number + " 行：" + message_);
}

} // namespace Core
