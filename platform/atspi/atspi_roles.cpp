#include "platform/atspi/atspi_roles.h"

#include <array>
#include <string>

namespace Platform::AtspiRoles {

namespace {

// The AT-SPI role (its number in AtspiRole, and its name for the reader) and ours.
struct Entry {
    std::uint32_t atspi;
    const char* atspiName;
    const char* role;
    const char* subrole = nullptr;
};

// Each AT-SPI role onto the kind of element the other desktop calls it. Where text must not
// go (lists, tables, trees, buttons, menus) the kind is one the guard refuses; text fields
// keep typing. Tabs are radio buttons there, a closed combo box a pop-up button, a tree an
// outline and its items rows.
constexpr std::array kTable{
    Entry{61, "text", "AXTextField"},
    Entry{79, "entry", "AXTextField"},
    Entry{40, "password text", "AXTextField", "AXSecureTextField"},
    Entry{73, "paragraph", "AXTextArea"},
    Entry{94, "document text", "AXTextArea"},
    Entry{60, "terminal", "AXTerminal"},
    Entry{31, "list", "AXList"},
    Entry{98, "list box", "AXList"},
    Entry{32, "list item", "AXRow"},
    Entry{55, "table", "AXTable"},
    Entry{90, "table row", "AXRow"},
    Entry{56, "table cell", "AXCell"},
    Entry{65, "tree", "AXOutline"},
    Entry{66, "tree table", "AXOutline"},
    Entry{91, "tree item", "AXRow"},
    Entry{43, "push button", "AXButton"},
    Entry{62, "toggle button", "AXButton"},
    Entry{7, "check box", "AXCheckBox"},
    Entry{44, "radio button", "AXRadioButton"},
    Entry{37, "page tab", "AXRadioButton"},
    Entry{11, "combo box", "AXPopUpButton"},
    Entry{129, "push button menu", "AXMenuButton"},
    Entry{33, "menu", "AXMenuItem"},
    Entry{35, "menu item", "AXMenuItem"},
    Entry{8, "check menu item", "AXMenuItem"},
    Entry{45, "radio menu item", "AXMenuItem"},
    Entry{59, "tearoff menu item", "AXMenuItem"},
};

} // namespace

FocusedElement element(std::uint32_t atspiRole) {
    for (const Entry& e : kTable)
        if (e.atspi == atspiRole)
            return {e.role, e.subrole ? std::optional<std::string>(e.subrole) : std::nullopt};
    return {"AT-SPI role " + std::to_string(atspiRole), std::nullopt};
}

} // namespace Platform::AtspiRoles
