/*
 * Runs a Parser over the whole text and returns its tree.
 */
#include "core/yaml/mini_yaml.h"

#include "core/yaml/parser.h"

namespace Core::MiniYAML {

YAMLValue parse(std::string_view text) {
    Parser parser(text);
    return parser.parseDocument();
}

} // namespace Core::MiniYAML
