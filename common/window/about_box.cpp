/*
 * Puts together the whole content of the About box, with the texts and common sizes fixed here and
 * the places that differ between programs, and the module's name, taken from the layout.
 */
#include "common/window/about_box.h"

#include "common/ui/version.h"

namespace mero {

// The designated initialisers must keep the order in which AboutBoxContent declares its members.
// MakerAddress is the one label that wraps: its 39 pixels are three lines of the 13 a one-line
// label takes, so a fourth line needs a taller rectangle.
AboutBoxContent AboutBoxOf(const AboutBoxLayout& l) {
  // Captions end 4 pixels before the value column: with caption_x 20 and value_x 90 they are 66
  // wide. MakerHeading follows the same rule from heading_x.
  const int caption_w = l.value_x - l.caption_x - 4;
  // The maker is invented; its domain is a reserved one.
  return {
      .caption = "O programie",
      .client = l.client,
      .first_position = l.first_position,
      .panel = {8, 10, l.panel.width, l.panel.height},
      .picture = {8, 8, 75, 67},
      .labels =
          {
              {"ProductName", "Merolinta", {90, 10, 272, 26}, false, false},
              {"ModuleName",
               std::string("moduł \"") + l.module_name + "\"",
               {92, 58, l.module_label.width, l.module_label.height},
               true,
               false},
              {"Label2", "Wersja " MERO_VERSION_TEXT, {91, 40, 62, 13}, true, false},
              {"MakerHeading",
               "Producent:",
               {l.heading_x, 80, l.value_x - l.heading_x - 4, 13},
               false,
               false},
              {"MakerAddress",
               "Pracownia Ternowit s.c.\nul. Cyrklowa 14\n30-999 Kraków",
               {l.value_x, 80, 215, 39},
               false,
               true},
              {"PhoneCaption", "Telefon:", {l.caption_x, 138, caption_w, 13}, false, false},
              {"PhoneValue", "(12) 000 47 11", {l.value_x, 138, 215, 13}, false, false},
              {"MailCaption", "E-mail:", {l.caption_x, 155, caption_w, 13}, false, false},
              {"MailValue", "biuro@ternowit.example", {l.value_x, 155, 215, 13}, false, false},
              {"WebCaption", "Internet:", {l.caption_x, 173, caption_w, 13}, false, false},
              {"WebValue", "www.ternowit.example", {l.value_x, 173, 215, 13}, false, false},
          },
      .ok_text = "OK",
      .ok_button = {l.ok_button.x, l.ok_button.y, 75, 25},
  };
}

}  // namespace mero
