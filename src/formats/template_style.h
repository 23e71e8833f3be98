#ifndef VORNA_FORMATS_TEMPLATE_STYLE_H_
#define VORNA_FORMATS_TEMPLATE_STYLE_H_

#include <string>
#include <string_view>

// What the SAMI template tells of the look: its <TITLE> and, from its P
// rule, the font family (the first of the list), the size in pixels, the
// weight, the text colour and the background. Values are UTF-8 (a template
// that is not UTF-8 is read as Windows-1252); an absent one is empty, 0 or
// false.
struct TemplateStyle {
  std::string title;
  std::string fontFamily;
  int fontSizePixels = 0;
  bool bold = false;
  std::string colour;      // "RRGGBB"
  std::string background;  // "RRGGBB"
};

// Reads it from the template's bytes.
TemplateStyle ParseTemplateStyle(std::string_view bytes);

#endif  // VORNA_FORMATS_TEMPLATE_STYLE_H_
