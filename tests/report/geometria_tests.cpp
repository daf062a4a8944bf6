// The arithmetic of printed pages and of the report span: cells, logo width, the statistics step,
// the span chosen in the report dialog and the groups the report cuts it into.

#include <gtest/gtest.h>

#include <memory>

#include "GeometriaInforme.h"

using namespace lumetra;
using namespace lumetra::informe;

namespace {

// Fixed base day for every time in these tests; EncodeDate's result is dereferenced, so it is
// taken to hold a valid date here.
TDateTime Dia() { return *EncodeDate(2024, 3, 5); }
// TDateTime counts days, so adding `dia` moves by whole days and EncodeTime adds the fraction of
// the day: A(2, 23, 59, 59) is one second before the third day's end.
TDateTime A(int dia, int hora, int minuto = 0, int segundo = 0) {
    return Dia() + dia + *EncodeTime(hora, minuto, segundo);
}

// Records of the given class letters and times, in the given order, each owned by its unique_ptr
// and moved into the list.
ListaRegistros Lista(std::initializer_list<std::pair<char, TDateTime>> registros) {
    ListaRegistros l;
    for (const auto& [clase, tiempo] : registros) {
        auto r = std::make_unique<BaseEvent>();
        r->Clase = clase;
        r->Tiempo = tiempo;
        l.push_back(std::move(r));
    }
    return l;
}

// On a 3300 x 2550 page the grid runs from x 99 to 3201 and y 328 to 2482. Three rows give cells
// 658 high with 90 between them (328–986, 1076–1734, 1824–2482). Index 3 of a 2x2 grid is its
// bottom right cell. Zero rows or columns yield the empty Rectangulo.
TEST(GeometriaInforme, CellsOfTheGridOnALetterPageInLandscape) {
    const struct {
        const char* caso;
        int i, cols, rows;
        // Rectangles read as left, top, right, bottom.
        Rectangulo esperado;
    } casos[] = {
        {"1x3 cell 0", 0, 1, 3, {99, 328, 3201, 986}},
        {"1x3 cell 1", 1, 1, 3, {99, 1076, 3201, 1734}},
        {"1x3 cell 2 ends at 0.12 H + 0.97 A", 2, 1, 3, {99, 1824, 3201, 2482}},
        {"2x2 cell 3", 3, 2, 2, {1749, 1450, 3201, 2482}},
        {"1x1", 0, 1, 1, {99, 328, 3201, 2482}},
        {"no rows", 0, 1, 0, {}},
        {"no columns", 0, 0, 3, {}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(RectanguloCelda(c.i, c.cols, c.rows, 3300, 2550), c.esperado) << c.caso;
    }
    // The 658-high cell gives a metafile height of 212, and an empty rectangle gives 0.
    EXPECT_EQ(AlturaMetafile(RectanguloCelda(0, 1, 3, 3300, 2550)), 212);
    EXPECT_EQ(AlturaMetafile(Rectangulo{}), 0);
}

// A header value up to 306 (12 % of 2550) leaves the grid's cells. At 526 the first cell starts 22
// below it, at 548, and the three cells share 548 to 2482: 1934 less two gaps of 90 is 1754, about
// 585 a cell.
TEST(GeometriaInforme, SinglePageCellsStartBelowTheHeaderAndEndWhereTheGridEnds) {
    const struct {
        const char* caso;
        int i, rows, cabecera;
        Rectangulo esperado;
    } casos[] = {
        {"a header above 12 % keeps the grid", 1, 3, 200, RectanguloCelda(1, 1, 3, 3300, 2550)},
        {"a header at 12 % keeps the grid", 2, 3, 306, RectanguloCelda(2, 1, 3, 3300, 2550)},
        {"a lower header moves the first cell under it", 0, 3, 526, {99, 548, 3201, 1132}},
        {"the last cell ends where the grid's does", 2, 3, 526, {99, 1897, 3201, 2482}},
        {"no rows", 0, 0, 526, {}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CeldaBajoCabecera(c.i, c.rows, 3300, 2550, c.cabecera), c.esperado) << c.caso;
    }
    // The white strips reach 10 units into a cell from its bottom and right edges.
    EXPECT_EQ(DentroDeBordes({99, 548, 3201, 1132}), (Rectangulo{99, 548, 3191, 1122}));
}

// Only all lower or all upper case matches: "x.Jpg" is invalid, "x.jpeg" matches on "jpeg", and
// "bmp" is too short to hold ".bmp".
TEST(GeometriaInforme, LogoKindByTheExactLastFourCharactersAndItsWidth) {
    const struct {
        const char* fichero;
        TipoLogotipo tipo;
    } casos[] = {
        {"/l/x.bmp", TipoLogotipo::Bmp},  {"x.BMP", TipoLogotipo::Bmp},      {"x.gif", TipoLogotipo::Gif},
        {"x.GIF", TipoLogotipo::Gif},     {"x.jpg", TipoLogotipo::Jpeg},     {"x.JPG", TipoLogotipo::Jpeg},
        {"x.jpeg", TipoLogotipo::Jpeg},   {"x.JPEG", TipoLogotipo::Jpeg},    {"x.Jpg", TipoLogotipo::Invalido},
        {"x.png", TipoLogotipo::Invalido}, {"", TipoLogotipo::Invalido},     {"bmp", TipoLogotipo::Invalido},
    };
    for (const auto& c : casos) EXPECT_EQ(TipoDeLogotipo(c.fichero), c.tipo) << c.fichero;

    // With 300 against 100 the logo is three times 300, 900. Then 3000 against 100 would give 9000
    // and is held at 1650, half of 3300. A zero third argument gives 0.
    EXPECT_EQ(AnchoLogotipo(300, 300, 100, 3300), 900) << "three times as wide as high";
    EXPECT_EQ(AnchoLogotipo(300, 3000, 100, 3300), 1650) << "capped at half the page";
    EXPECT_EQ(AnchoLogotipo(300, 300, 0, 3300), 0) << "a picture without height";

    // The picture in its proportions, centred where the room is too wide or too high for it.
    const struct {
        Rectangulo destino;
        int pw, ph;
        Rectangulo esperado;
    } enProporcion[] = {
        {{0, 0, 300, 100}, 3, 1, {0, 0, 300, 100}},
        {{0, 0, 300, 100}, 1, 3, {133, 0, 166, 100}},
        {{10, 20, 110, 320}, 600, 200, {10, 153, 110, 186}},
        {{0, 0, 300, 100}, 0, 5, {}},
    };
    // 1 x 3 in 300 x 100 is 100 high and 33 wide, centred at x 133 to 166. 600 x 200 in 100 x 300
    // is 33 high, centred at y 20 + 133 = 153. A zero width gives the empty rectangle.
    for (const auto& c : enProporcion) EXPECT_EQ(EnProporcion(c.destino, c.pw, c.ph), c.esperado) << c.pw << " x " << c.ph;
}

// Here the step is the table entry at or above d: 0.006 gives 0.01 and 1000 gives 2000. A d past
// either end takes that end's entry, so 1e6 gives 20000, and -1 or 0.1/30 give 0.005.
TEST(GeometriaInforme, StatisticsStepKeepsInsideItsTable) {
    const struct {
        double d, paso;
    } casos[] = {{1, 1}, {2, 2}, {5, 5}, {1000, 2000}, {0.1 / 30, 0.005}, {0.006, 0.01}, {1e6, 20000}, {-1, 0.005}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(PasoEstadistica(c.d), c.paso) << "d = " << c.d;
}

// inicio is the later of the chosen start and the first record. fin is the last second of horaFin
// on diaFin, unless the last record comes before it. With forced limits an hour group ends at the
// next whole hour (11:00 from 10:20); without, an hour after inicio (11:20). A group end past fin
// is held at fin.
TEST(GeometriaInforme, SpanAndFirstGroupEnd) {
    // One hour as a fraction of a day.
    const TDateTime hora = 1.0 / 24;
    const struct {
        const char* caso;
        EleccionSpan e;
        TDateTime primero, ultimo;
        SpanInforme esperado;
    } casos[] = {
        {"forced hour from 10:20", {Dia(), 10, Dia() + 2, 23, hora, true, false}, A(0, 10, 20), A(3, 0),
         {A(0, 10, 20), A(2, 23, 59, 59), A(0, 11)}},
        {"forced hour from 10:00", {Dia(), 10, Dia() + 2, 23, hora, true, false}, A(0, 9), A(3, 0),
         {A(0, 10), A(2, 23, 59, 59), A(0, 11)}},
        {"free hour from 10:20", {Dia(), 10, Dia() + 2, 23, hora, false, false}, A(0, 10, 20), A(3, 0),
         {A(0, 10, 20), A(2, 23, 59, 59), A(0, 11, 20)}},
        {"forced week, group end held at the end", {Dia(), 10, Dia() + 2, 23, 7, true, true}, A(0, 10, 20), A(9, 0),
         {A(0, 10, 20), A(2, 23, 59, 59), A(2, 23, 59, 59)}},
        {"end clamped to the last record, group end to the end", {Dia(), 10, Dia() + 2, 23, 7, true, true},
         A(0, 10, 20), A(2, 18), {A(0, 10, 20), A(2, 18), A(2, 18)}},
    };
    // Times are doubles in days, so they are compared within 1e-9 of a day, under a tenth of a
    // millisecond.
    for (const auto& c : casos) {
        const SpanInforme s = CalculaSpan(c.e, c.primero, c.ultimo);
        EXPECT_NEAR(s.inicio, c.esperado.inicio, 1e-9) << c.caso;
        EXPECT_NEAR(s.fin, c.esperado.fin, 1e-9) << c.caso;
        EXPECT_NEAR(s.finGrupo, c.esperado.finGrupo, 1e-9) << c.caso;
    }
}

// Ten-minute records over three days, "12 Hours" with exact limits from 10 h of the first day to
// 23 h of the second: the last group ends at the midnight that closes the span's last day, and the
// record there belongs to it.
TEST(GeometriaInforme, LastGroupEndsAtItsGroupEnd) {
    ListaRegistros l;
    // 3 * 24 * 6 = 432 records, from the first day's midnight to 23:50 of the third day.
    for (int m = 0; m < 3 * 24 * 6; ++m) {
        auto r = std::make_unique<Medida>();
        // 10.0 / 1440 is ten minutes in days; the double keeps the division from truncating to
        // zero.
        r->Tiempo = Dia() + m * 10.0 / 1440;
        l.push_back(std::move(r));
    }
    EleccionSpan e;
    e.diaInicio = Dia();
    e.horaInicio = 10;
    e.diaFin = Dia() + 1;
    e.horaFin = 23;
    // Half a day: groups of 12 hours.
    e.longitud = 0.5;
    e.forzarLimites = true;
    const SpanInforme span = CalculaSpan(e, l.front()->Tiempo, l.back()->Tiempo);
    const std::vector<GrupoInforme> g = CortaGrupos(l, span, e.longitud);
    // Groups are cut at 12:00 and midnight, so 10:00 of day 0 to 23:59:59 of day 1 gives four; the
    // first opens at 10:00 yet its title closes at 12:00.
    ASSERT_EQ(g.size(), 4u);
    EXPECT_NEAR(g[0].tituloHasta, A(0, 12), 1e-9);
    const GrupoInforme& ultimo = g.back();
    EXPECT_NEAR(ultimo.tituloDesde, A(1, 12), 1e-9);
    EXPECT_NEAR(ultimo.tituloHasta, A(2, 0), 1e-9);
    EXPECT_NEAR(ultimo.hasta, A(2, 0), 1e-9);
    // Record 288 is 288 x 10 minutes, two days after the first: the midnight closing day 1. It is
    // the last group's last record though it falls after fin.
    EXPECT_EQ(ultimo.ultimo, 2 * 24 * 6);
}

TEST(GeometriaInforme, DayAndHourListsStartAtTheFirstRecordAndLeavePicturesOut) {
    const ListaRegistros l = Lista({{'M', A(0, 7, 10)}, {'M', A(0, 8)}, {'B', A(1, 3)}, {'M', A(1, 9)},
                                    {'M', A(1, 9, 30)}, {'M', A(1, 10)}});
    // Records at 9:00 and 9:30 give the one hour 9. The 'B' at 3:00 of the second day is not
    // counted, so that day's hours start at 9.
    EXPECT_EQ(DiasInforme(l), (std::vector<TDateTime>{Dia(), Dia() + 1}));
    EXPECT_EQ(HorasDelDia(l, Dia()), (std::vector<int>{7, 8}));
    EXPECT_EQ(HorasDelDia(l, Dia() + 1), (std::vector<int>{9, 10}));
}

TEST(GeometriaInforme, GroupsOfTheSpan) {
    const TDateTime hora = 1.0 / 24;
    // The 'B' at 10:45 still ends the first group. The record at 12:00 falls in the 11–12 group,
    // not the next.
    const ListaRegistros media = Lista({{'M', A(0, 10)}, {'M', A(0, 10, 30)}, {'B', A(0, 10, 45)}, {'M', A(0, 11, 30)},
                                        {'M', A(0, 12)}, {'M', A(0, 12, 30)}, {'M', A(0, 13)}});
    // Hours 11 to 15 hold no record and yield no group, so the second group's title runs 15 to 16.
    const ListaRegistros hueco = Lista({{'M', A(0, 10)}, {'M', A(0, 10, 30)}, {'M', A(0, 15, 10)}, {'M', A(0, 15, 30)},
                                        {'M', A(0, 16)}});
    const ListaRegistros uno = Lista({{'T', A(0, 10)}});
    // The 'B' at index 0 is left out, so the group starts at record 1.
    const ListaRegistros juntos = Lista({{'B', A(0, 10)}, {'M', A(0, 10)}, {'T', A(0, 10)}, {'D', A(0, 10)}});
    // The lone 'B' at 9:00 opens no group. The group starts at record 1, yet its title starts at
    // the span's 9:00.
    const ListaRegistros trasPantalla = Lista({{'B', A(0, 9)}, {'T', A(0, 10)}, {'M', A(0, 10)}});
    const struct {
        const char* caso;
        // Cases refer to the lists above, whose records are held by unique_ptr, instead of copying
        // them; those lists outlive the table.
        const ListaRegistros& l;
        SpanInforme span;
        std::vector<GrupoInforme> esperado;
    } casos[] = {
        {"the last record goes into the last group, whose title closes at it",
         media,
         {A(0, 10), A(0, 13), A(0, 11)},
         {{0, 2, A(0, 10), A(0, 10, 45), A(0, 10), A(0, 11)},
          {3, 4, A(0, 11, 30), A(0, 12), A(0, 11), A(0, 12)},
          {5, 6, A(0, 12, 30), A(0, 13), A(0, 12), A(0, 13)}}},
        {"the report stops at the chosen end",
         media,
         {A(0, 10), A(0, 12), A(0, 11)},
         {{0, 2, A(0, 10), A(0, 10, 45), A(0, 10), A(0, 11)}, {3, 4, A(0, 11, 30), A(0, 12), A(0, 11), A(0, 12)}}},
        {"a gap moves the group end past it",
         hueco,
         {A(0, 10), A(0, 16), A(0, 11)},
         {{0, 1, A(0, 10), A(0, 10, 30), A(0, 10), A(0, 11)}, {2, 4, A(0, 15, 10), A(0, 16), A(0, 15), A(0, 16)}}},
        {"a gap before the chosen end: the last group's title closes at its group end",
         hueco,
         {A(0, 10), A(0, 12), A(0, 11)},
         {{0, 1, A(0, 10), A(0, 10, 30), A(0, 10), A(0, 11)}}},
        {"an empty span has no group", media, {A(0, 14), A(0, 13), A(0, 15)}, {}},
        {"a single record at the span's end opens the group", uno, {A(0, 10), A(0, 10), A(0, 10)},
         {{0, 0, A(0, 10), A(0, 10), A(0, 10), A(0, 10)}}},
        {"records that share one time, a picture among them, open one group", juntos, {A(0, 10), A(0, 10), A(0, 10)},
         {{1, 3, A(0, 10), A(0, 10), A(0, 10), A(0, 10)}}},
        {"after pictures alone, the first record at the span's end opens the group", trasPantalla,
         {A(0, 9), A(0, 10), A(0, 10)}, {{1, 2, A(0, 10), A(0, 10), A(0, 9), A(0, 10)}}},
    };
    for (const auto& c : casos) {
        // Every case cuts groups of one hour; only the list and span vary.
        const std::vector<GrupoInforme> g = CortaGrupos(c.l, c.span, hora);
        // Stops the case before g and esperado are indexed at different sizes.
        ASSERT_EQ(g.size(), c.esperado.size()) << c.caso;
        for (std::size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(g[i].primero, c.esperado[i].primero) << c.caso << ", group " << i;
            EXPECT_EQ(g[i].ultimo, c.esperado[i].ultimo) << c.caso << ", group " << i;
            EXPECT_NEAR(g[i].desde, c.esperado[i].desde, 1e-9) << c.caso << ", group " << i;
            EXPECT_NEAR(g[i].hasta, c.esperado[i].hasta, 1e-9) << c.caso << ", group " << i;
            EXPECT_NEAR(g[i].tituloDesde, c.esperado[i].tituloDesde, 1e-9) << c.caso << ", group " << i;
            EXPECT_NEAR(g[i].tituloHasta, c.esperado[i].tituloHasta, 1e-9) << c.caso << ", group " << i;
        }
    }
}

}  // namespace
