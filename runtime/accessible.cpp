// What a screen reader hears of a control: its kind's row and its description.
#include "runtime/access_keys.h"
#include "runtime/control_kinds.h"

namespace oravix {
namespace {

bool letterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Blanks at either end: ASCII spaces and the ideographic space (UTF-8 E3 80 80).
std::string trimmed(std::string_view s) {
    constexpr std::string_view kWide = "\xE3\x80\x80";
    for (bool cut = true; cut;) {
        cut = false;
        if (!s.empty() && s.front() == ' ') s.remove_prefix(1), cut = true;
        if (!s.empty() && s.back() == ' ') s.remove_suffix(1), cut = true;
        if (s.starts_with(kWide)) s.remove_prefix(kWide.size()), cut = true;
        if (s.ends_with(kWide)) s.remove_suffix(kWide.size()), cut = true;
    }
    return std::string(s);
}

} // namespace

std::string spokenCaption(std::string_view caption) {
    std::string_view s = caption;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // "&S." before the words: the letter is the shortcut, not part of the name.
    if (s.size() >= 3 && s[0] == '&' && letterOrDigit(s[1]) && s[2] == '.') s.remove_prefix(3);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "(&E)" after the words: the same.
        if (s[i] == '(' && i + 3 < s.size() && s[i + 1] == '&' && letterOrDigit(s[i + 2]) && s[i + 3] == ')') {
            i += 3;
            if (i == 3 && i + 1 < s.size() && s[i + 1] == '.') ++i;  // "(&H).即时帮助" before the words
            continue;
        }
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return trimmed(out);
}

std::string menuItemText(std::string_view caption) {
    const char letter = accessLetter(caption);
    std::string words = spokenCaption(caption);
    // An "&" the words keep must not mark a letter of its own.
    for (std::size_t at = 0; (at = words.find('&', at)) != std::string::npos; at += 2) words.insert(at, 1, '&');
    return letter ? words + "(&" + letter + ")" : words;
}

AccRole accessibleRole(const ControlDesc& d) {
    if (d.accRole != AccRole::None) return d.accRole;
    if (d.kind == ControlKind::Edit && d.readOnly) return AccRole::StaticText;
    const AccRole role = traitsOf(d.kind).role;
    return role == AccRole::PushButton && !d.accPopup.empty() ? AccRole::ButtonMenu : role;
}

std::string accessibleName(const ControlDesc& d, std::string_view caption) {
    if (!d.accName.empty()) return d.accName;
    // A message is read as what it says, "&" and all.
    if (d.kind == ControlKind::Edit && d.readOnly) return trimmed(caption);
    return traitsOf(d.kind).naming == AccName::Caption ? spokenCaption(caption) : std::string();
}

bool outOfAccessibleTree(const ControlDesc& d, std::string_view caption) {
    // A face read as something else (a panel as its menu) is read while it is in view.
    if (d.accRole != AccRole::None) return d.accHidden;
    // A read-only box with nothing in it has nothing to read.
    if (accessibleRole(d) == AccRole::StaticText && accessibleName(d, caption).empty()) return true;
    switch (traitsOf(d.kind).hidden) {
    case AccHidden::Always: return true;
    case AccHidden::Unnamed: return d.accHidden || accessibleName(d, caption).empty();
    case AccHidden::Never: break;
    }
    return d.accHidden;
}

std::string accessibleShortcut(const ControlDesc& d, std::string_view caption) {
    const char letter = traitsOf(d.kind).takesAccessKey ? accessLetter(caption) : 0;
    return letter ? std::string("Alt+") + letter : std::string();
}

} // namespace oravix
