/*
 * Joins the items with ", " but puts last before the final one.
 */
#include "foundation/InWords.h"

String inWords(const std::vector<String>& items, const char* last) {
    String text;
    for (size_t i = 0; i < items.size(); ++i)
        text += String(i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    return text;
}
