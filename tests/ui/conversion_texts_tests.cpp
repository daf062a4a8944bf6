// What a conversion of a download tells the user, in English (the program's own language).

#include <gtest/gtest.h>

#include "TextosConversion.h"

using namespace lumetra;

namespace {

// The count is the sum of every skipped-record field, so one record reads as singular while 2
// invalid channels plus 3 off-image records read as "5 records were skipped"; a missing scale
// replaces the count with a sentence of its own.
TEST(ConversionTexts, TheDamageWarningCountsTheSkippedRecordsInWords) {
    InformeConversion uno;
    uno.FechasInvalidas = 1;
    InformeConversion varios;
    varios.CanalesInvalidos = 2;
    varios.FueraDeImagen = 3;
    InformeConversion sinEscala;
    sinEscala.EscalaInvalida = true;
    const std::pair<InformeConversion, const char*> casos[] = {
        {uno, "The downloaded data are damaged: 1 record was skipped."},
        {varios, "The downloaded data are damaged: 5 records were skipped."},
        {sinEscala,
         "The downloaded data are damaged: the set-up gives no scale for the log, whose records were not converted."},
    };
    for (const auto& [informe, texto] : casos) EXPECT_EQ(TextoDanos(informe), texto);
}

// Each refused screen shows as its number with its code in brackets; two join with "and", three or
// more take commas and "and" before the last, and one takes the singular "screen … was". An empty
// list gives an empty string, so callers can show nothing.
TEST(ConversionTexts, TheRefusedScreensAreNamedInAList) {
    EXPECT_EQ(TextoRechazosQ58({{1, 203}, {2, 203}}),
              "The clamp meter's screens 1 (code 203) and 2 (code 203) could not be drawn and were left out.");
    EXPECT_EQ(TextoRechazosQ58({{3, 100}}), "The clamp meter's screen 3 (code 100) could not be drawn and was left out.");
    EXPECT_EQ(TextoRechazosQ58({{1, 1}, {4, 2}, {9, 3}}),
              "The clamp meter's screens 1 (code 1), 4 (code 2) and 9 (code 3) could not be drawn and were left out.");
    EXPECT_EQ(TextoRechazosQ58({}), "");
}

}  // namespace
