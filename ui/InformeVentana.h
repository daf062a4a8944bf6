/*
 * Declares the adapter that answers every VentanaInforme query from one TVen1 window. Only TVen1's
 * name is declared here, so files that include this header need not see the window's definition.
 */
#pragma once
// The data window as the report dialog and the page printers read it.

#include "VentanaInforme.h"

class TVen1;

class InformeVentana : public lumetra::informe::VentanaInforme {
public:
    // Binds the adapter to the window for its whole life; the window must outlive it.
    explicit InformeVentana(TVen1& ventana);

    QWidget* Widget() override;
    const ListaRegistros& Registros() const override;
    const Configuration& Configuracion() const override;
    const lumetra::ContadoresRegistros& Contadores() const override;
    QString Titulo() const override;
    TDateTime Inicio() const override;
    TDateTime Fin() const override;
    int PaginaActiva() const override;
    QString TituloHoja(int hoja) const override;
    // Returns nullptr for a number outside the window's panel range; the panel is not owned by the
    // caller.
    GraficosPanel* Panel(int numero) override;
    void AseguraPaginaDibujada(int pagina) override;
    lumetra::charts::VentanaGraficos ContextoGraficos() const override;
    lumetra::charts::ControlesTension ControlesPaginaTension() override;
    lumetra::charts::ControlesFrecuencia ControlesPaginaFrecuencia() override;
    lumetra::charts::ControlesFlicker ControlesPaginaFlicker() override;
    lumetra::charts::ControlesPotencia ControlesPaginaPotencia() override;
    lumetra::charts::ControlesEnergia ControlesPaginaEnergia() override;
    lumetra::charts::ControlesMains ControlesPaginaMains() override;
    lumetra::informe::TextosSumarioImpreso TextosSumario() const override;
    FlagsCanal CanalesTransitorio(int indice) override;
    void RestauraCanalesPagina() override;
    void CalculaEstadisticas(lumetra::plot::Chart* grafico, int canal, TDateTime desde, TDateTime hasta) override;
    FlagsCanal CanalesEventos() const override;
    lumetra::informe::RejillaImpresa DatosRejilla() const override;
    lumetra::charts::EntornoArmonicos EntornoPaginaArmonicos(bool potencia) override;

private:
    // A reference member, so the adapter can never be rebound to another window, and copy
    // assignment is implicitly deleted.
    TVen1& ventana_;
};
