#include "core/text/language.h"
#include "core/text/preferred_languages.h"

#include <cstdio>
#include <string>
#include <string_view>

using namespace ExpanderCore;

int main(int argc, char** argv) {
    setProcessArguments(argc, argv);
    std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "help") {
        std::fputs("usage: vantrel [run|validate|check|init-config|help] [--config path]\n",
                   stdout);
        return 0;
    }
    std::string message =
        localized("[vantrel] This command is not available yet\n", "[vantrel] 這個指令尚未提供\n");
    std::fputs(message.c_str(), stderr);
    return 1;
}
