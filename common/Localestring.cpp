/*
 * Looks up catalogue texts by message id, or by added id, and locale id. Only locale 1041 reads
 * Japanese. In the Stelbrin edition a short list of English texts replaces the main ones.
 * CLocaleString puts a fixed locale id in front of these lookups. When the program's statics are
 * initialised, this file also gives the code-page boxes a function that builds their refusal
 * notices from the catalogue.
 */
#include "common/Localestring.h"

#include "common/MessageCatalogue.h"
#include "platform/sys/gui/CodePageEntry.h"

namespace catalogue {
namespace {

struct EditionText {
    int32_t id;
    std::string_view text;
};

// Where Stelbrin's copy reads differently; its Japanese texts are the main program's.
constexpr EditionText kStelbrinEnglish[] = {
    {103, "Tank Material"},
    {109, "Tank Capacity"},
};

} // namespace

Edition builtEdition() {
#ifdef MORVANE_CATALOGUE_STELBRIN
    return Edition::Stelbrin;
#else
    return Edition::Main;
#endif
}

bool contains(int32_t id) {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(kMessageCount);
}

std::string_view text(Edition edition, int32_t lcid, int32_t id) {
    if (!contains(id)) return {};
    if (lcid == kJapaneseLcid) return kJapanese[id];
    if (edition == Edition::Stelbrin) {
        // A linear scan of the short override list. An id not in it falls through to the main
        // English text: with Stelbrin, 103 gives "Tank Material" and 104 gives kEnglish[104].
        for (const EditionText& t : kStelbrinEnglish) {
            if (t.id == id) return t.text;
        }
    }
    return kEnglish[id];
}

std::string_view text(int32_t lcid, int32_t id) {
    return text(builtEdition(), lcid, id);
}

std::string_view text(int32_t lcid, Added id) {
    const auto i = static_cast<uint32_t>(id);
    // The same unsigned check as contains(). Added::Count itself is outside, and so is any
    // negative value.
    if (i >= static_cast<uint32_t>(kAddedCount)) return {};
    return lcid == kJapaneseLcid ? kJapaneseAdded[i] : kEnglishAdded[i];
}

} // namespace catalogue

CLocaleString* AppLocale = nullptr;

namespace {
// The typing notices of the code-page boxes read this catalogue; it is linked into every
// program that has such boxes.
QString refusalText(codepage::Refusal why) {
    return LocaleText(why == codepage::Refusal::CannotHold ? catalogue::Added::CharacterCannotBeStored
                                                           : catalogue::Added::NoMoreTextFits);
}
// The comma operator makes the registration a side effect of initialising this constant, so no
// caller has to call SetRefusalTexts itself.
[[maybe_unused]] const bool refusalTextsHandedOver = (codepage::SetRefusalTexts(&refusalText), true);
} // namespace

std::string CLocaleString::GetString(int32_t id) const {
    // This is "0" rather than the empty text catalogue::text gives, whereas the Added overload
    // below passes an empty text through.
    if (!catalogue::contains(id)) return "0";
    return std::string(catalogue::text(Lcid, id));
}

std::string CLocaleString::GetString(catalogue::Added id) const {
    return std::string(catalogue::text(Lcid, id));
}
