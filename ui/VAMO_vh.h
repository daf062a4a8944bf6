#pragma once
// The data window: one recording with everything the program shows of it. It owns the record
// list, the picture list and the set-up record, the view state that the presentation derives
// from them, and the page control with its eighteen sheets.

#include <QMdiSubWindow>

#include <array>

#include "Configuration.h"
#include "DataWindowLink.h"
#include "RecordingView.h"
#include "Records.h"
#include "SummaryPage.h"

class QAction;
class QTabWidget;
class TVP;

class TVen1 : public QMdiSubWindow, public lumetra::DataWindowLink, public lumetra::VistaRegistro {
    Q_OBJECT
public:
    // `Owner`: the main window, in whose MDI area the window lives.
    explicit TVen1(TVP* Owner);
    ~TVen1() override;

    // View state beyond what the presentation's walk derives (VistaRegistro).
    bool DipsDibujados = false;
    bool ZoomMasPosible = false;
    bool ZoomMenosPosible = false;
    bool VerMinimo = true, VerMaximo = true, VerMedia = true, VerEventos = true;
    int BitmapActual = -1;
    int PerfilActual = -1;
    int CanalEstadistica = 0;
    bool ArrastreMovido = false, ArrastreIniciado = false, ZoomTransitorio = false;
    Configuration Configuracion;
    ListaRegistros Registros;
    ListaPantallas Bitmaps;
    TDateTime Intervalo = 0, Inicio = 0, Fin = 0;
    int EventoActual = 0;
    int TransitorioActual = -1;
    bool Modificado = false;
    bool PrimerClicTransitorio = true, PrimerClicForma = true;

    // The page control and its sheets, by sheet number.
    QTabWidget* HojaPestanyas = nullptr;
    lumetra::HojaSumario* Summary = nullptr;
    QWidget *HojaRejilla = nullptr, *HojaTension = nullptr, *Statistics = nullptr, *Dips = nullptr,
            *Transients = nullptr, *HojaArmonicos = nullptr, *HojaFrecuencia = nullptr, *HojaPotencia = nullptr,
            *HojaFlicker = nullptr, *HojaBitmaps = nullptr, *HojaDistorsion = nullptr, *HojaPerfiles = nullptr,
            *HojaEnergia = nullptr, *HojaVRT = nullptr, *HojaMainsSignaling = nullptr,
            *HojaArmonicosW = nullptr, *HojaWaveform = nullptr;
    QWidget* Hoja(int indice) const;
    bool HojaVisible(int indice) const;

    // Presentation.
    void MuestraDocumento();
    void RedibujaGraficos();
    void RangoCompleto();
    void RellenaSumario();
    void MuestraCanalesTransitorio();
    // The days listed in the day selectors, as the time of their first record.
    const std::vector<TDateTime>& DiasSelectores() const { return dias_; }

    // Writes the recording as a KVD file under `fichero` (a name ending in "kvd" or "zlb", any
    // case; other names save nothing). On success the window takes the name as its caption and
    // is no longer modified; a failed write is shown to the user and changes nothing.
    bool GrabaComo(const QString& fichero);

    // Close: the save question, then the release of the recording.
    void FormCloseQuery(bool& CanClose);
    void FormClose();

    // The Summary's text fields.
    void LugarMedidaExit();
    void ClienteExit();
    void MemoNotasExit();

    // DataWindowLink
    QMdiSubWindow* Ventana() override { return this; }
    QAction* ItemMenuVentana() override { return itemMenu_; }
    bool SinRegistros() const override { return Registros.empty(); }
    void LlenaSelectoresDia() override;
    void SincronizaSelectoresDia() override;
    void MuestraOpcionesSeries() override;
    void ActualizaBotonesZoom() override;
    void CambioPaginaPestanyas() override;
    void MarcaVerCursores(bool on) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreaPaginas();
    void MuestraHojas();
    int EditDe(QObject* control) const;

    TVP* vp_;
    QAction* itemMenu_ = nullptr;
    std::vector<TDateTime> dias_;
    bool cerrada_ = false;
};
