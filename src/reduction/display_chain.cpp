#include "reduction/display_chain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/input_in_force.h"
#include "app/logs.h"
#include "graphics/graph_renderer.h"
#include "graphics/map_layout.h"
#include "graphics/map_renderer.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/calibration.h"
#include "reduction/correction.h"
#include "reduction/map_range.h"
#include "reduction/maps_as_read.h"
#include "reduction/read_files.h"
#include "reduction/smoothing.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/banner.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

const char* const kCorrectNothing =
    "Nothing is corrected or drawn: change that value in the data input, then click \"OK\".";

// Detector images: layout, calibration preparation, smoothing, correction, map and file table. False
// when a step stopped the chain.
bool showImage() {
    g.lsuccess = MAPPOSI();
    if (g.iContextOK != 1) {
        // Files read wait for values the input must give: the commands say which.
        if (dataUncorrected()) correctionImpossible(Uncorrected::contextUnusable);
        return true;
    }
    // Each run starts from the maps as read: the steps below transform them in place, and an earlier
    // run (OK pressed again, a replay) must not be corrected a second time. Added files have their
    // errors combined again, as the several-files step did.
    if (maps_as_read::restore() && g.imult == 3) g.lsuccess = CreadFiles_mult();
    // The run viewer's files are drawn as they are, while the input is the batch's: raw and transmission
    // files as measured, corrected files as the collective correction wrote them. The user's own input after
    // them is corrected.
    const bool asRead =
        batchInputInForce() && (g.iCrawFiles == 1 || g.iCtransFiles == 1 || g.iCcorrFiles2D == 1);
    if (!asRead) {
        g.lsuccess = CALIBPREP();
        if (g.lsuccess == 1) {
            log("In EnterDatadisplay_f  no calibration average: nothing is corrected or drawn");
            // The maps in force are as read again: nothing may work on them until another input corrects
            // them.
            correctionImpossible(Uncorrected::noCalibrationAverage);
            return false;
        }
    } else {
        // Their Q, and the map's scales, are those of their own first file.
        takeFirstFileGeometry();
    }
    if (g.ismooth == 1) g.lsuccess = PrepCorrSmooth();
    if (!asRead) {
        // The correction ends by showing the range and the position of the maximum in the workspace
        // window: it must exist by then, also on the first reading and after it was closed.
        const bool workspaceShown = forms::isLoaded<Form3>() && forms::form<Form3>().Visible();
        forms::form<Form3>();
        g.lsuccess = DVRRECA();
        if (g.lsuccess != 0) {
            // A value the correction cannot take: nothing is drawn or regrouped from what it made, and the
            // maps in force are as read again until another input corrects them.
            log("In EnterDatadisplay_f  the correction is refused: " + g.correctionRefusal);
            maps_as_read::restore();
            correctionImpossible(Uncorrected::correctionRefused);
            // The user stays in the input, as after the OK's own refusals: a workspace that its loading for
            // the correction brought up goes again, and the message is read over the input.
            if (!workspaceShown) forms::form<Form3>().Hide();
            forms::MsgBox(g.correctionRefusal + "\n\r" + kCorrectNothing);
            return false;
        }
        if (g.calibrationBelowThreshold) forms::MsgBox(calibrationBelowThresholdText());
    } else {
        // Maps drawn as read take their range, and the place of their maximum in the workspace, as the
        // correction gives the maps it corrects: nothing of the maps shown before stays on show.
        forms::form<Form3>();
        g.lsuccess = PrepCorrScale(0, 0);
    }
    // The maps in force are those shown from now on: the workspace works on them.
    dataCorrected();
    // The correction may have added the files into one: the panels follow.
    g.lsuccess = MAPPOSI();
    log("In EnterDatadisplay_f  call DrawMap");
    if (DRAWMAP() > 0) return false;
    log("In EnterDatadisplay_f  call WC1 ****************************");
    g.lsuccess = WC1();
    forms::form<Form3>().Show();
    return true;
}

} // namespace

namespace display_chain {

SurfaceSizes surfaceSizes(float form3ratio, bool oneDimensional) {
    SurfaceSizes s;
    s.graphW0 = oneDimensional ? 1100.0f : 660.0f;
    s.graphH = static_cast<int32_t>(std::nearbyint(660.0f * form3ratio));
    s.graphW = static_cast<int32_t>(std::nearbyint(s.graphW0 * form3ratio));
    return s;
}

std::vector<std::string> normalFilesOf(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name[0] == '.' || !it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    // By name, as next and previous file walk it; the folder's own order means nothing here.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace display_chain

int32_t EnterDatadisplay_f() {
    log("EnterDatadisplay_f starts");
    // The files are corrected in the mode in force: a several-files question still open no longer holds
    // them back. Maps as read stay held back until the correction below has run on them (a context without
    // wavelength, distance or cell size, or no calibration average, corrects nothing).
    correctionStarts();
    const display_chain::SurfaceSizes sizes = display_chain::surfaceSizes(g.form3ratio, g.idimf == 1);
    g.graphW0 = sizes.graphW0;
    g.graphH = sizes.graphH;
    g.graphW = sizes.graphW;
    g.graphWH = g.graphW * g.graphH;
    g.mapW = static_cast<int16_t>(g.mapAreaW);
    g.mapH = static_cast<int16_t>(g.mapAreaH);
    g.mapIdx.redim(1, static_cast<long>(g.mapW) * g.mapH);
    g.graphIdx.redim(1, static_cast<long>(g.graphW) * g.graphH);
    log("In Enterdatadisplay_f sample number=" + plainText(g.ndlu));

    if (g.idimf == 2) {
        if (!showImage()) return 0;
        // The regrouping modes apply their ring filter and show the store-group suffix instead of the
        // button.
        if (g.MODEPROG == "V_QOLMIR2" || g.MODEPROG == "V_QOLMIR1") {
            g.istat = forms::form<FFilter>().FCOK_f();
            forms::form<Form3>().showStoreSuffix();
        }
    }
    if (g.idebug > 0) log("In EnterDatadisplay_f  idimf=" + plainText(g.idimf));

    if (g.idimf == 1) {
        // Curves are shown as read.
        dataCorrected();
        g.lsuccess = WC1();
        // New curves take limits of their own in the scales shown, not those of the curves read before.
        g.iregs = 0;
        g.iylim = g.iscalOrdi == 1 ? 0 : 2;
        g.ylimTyped.fill(0);
        g.imask = 3; // sector_Radius
        g.nbCurves = static_cast<int16_t>(g.ndlu);
        if (g.nbCurves > 3)
            for (int32_t i = 1; i <= 16; ++i) g.ifiledraw(i) = i;
        if (g.idebug > 0) log("In EnterDatadisplay_f  call pgrg");
        g.istat = pgrg();
        if (g.idebug > 0) log("In EnterDatadisplay_f  call DrawGraph");
        g.lstat = DRAWGRAPH();
        forms::form<Form3>().Show();
    }

    g.lstat = 0;
    log("EnterDatadisplay_f ends");
    return 0;
}

int16_t filesinDir(const std::string& path) {
    // The first data row of the input in force, not of files chosen and not read.
    const chosen_files::InForce inForce;
    log("filesinDir starts");
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    log(" ");
    log("look after files in : " + directory);

    const std::vector<std::string> names = display_chain::normalFilesOf(directory.empty() ? "." : directory);
    // The name the first data row shows; without the input form there is none to look for.
    const std::string first = forms::isLoaded<FEnterData>() ? forms::form<FEnterData>().NData[0].Text() : "";
    if (!names.empty()) {
        g.FilesInDir.redim(1, static_cast<long>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            const auto n = static_cast<int16_t>(i + 1);
            g.FilesInDir(n) = directory + names[i];
            if (!first.empty() && names[i] == first) g.inFilesDir = n;
        }
        g.nFilesInDir = static_cast<int16_t>(std::min<size_t>(names.size(), 32767));
    }
    log("number of files in Dir = " + plainText(g.nFilesInDir));
    log(" ");
    log("filesinDir ends");
    return 0;
}
