#include "formats/berlin_writer.h"

#include <cmath>
#include <string_view>

#include "app/logs.h"
#include "formats/orn.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// The error field of a pixel without data; the reader gives such a pixel the intensity 0.
constexpr std::string_view kNoData = " 9.999e+99";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

void appendSci(std::string& out, float v) {
    if (v == 0 || !std::isfinite(v)) {
        out += " 0.000e+00";
        return;
    }
    const double a = std::fabs(static_cast<double>(v));
    int h = static_cast<int>(std::floor(std::log10(a)));
    double p = std::pow(10.0, h);
    if (a < p)
        p = std::pow(10.0, --h); // log10 one off at a power of ten
    else if (a >= 10 * p)
        p = std::pow(10.0, ++h);
    long m = std::lround(std::nearbyint(a / p * 1000.0)); // mantissa x 1000, halves to even
    if (m >= 10000) {
        m = 1000;
        ++h;
    }
    char buf[16];
    int k = 0;
    buf[k++] = v < 0 ? '-' : ' ';
    buf[k++] = static_cast<char>('0' + m / 1000);
    buf[k++] = '.';
    buf[k++] = static_cast<char>('0' + m / 100 % 10);
    buf[k++] = static_cast<char>('0' + m / 10 % 10);
    buf[k++] = static_cast<char>('0' + m % 10);
    buf[k++] = 'e';
    buf[k++] = h < 0 ? '-' : '+';
    if (h >= -9) buf[k++] = '0'; // e-0d, e+0d and e+0dd; e-dd below -9
    const std::string digits = std::to_string(std::abs(h));
    out.append(buf, static_cast<size_t>(k));
    out += digits;
}

// The raw form of a number: rounded to 2 decimals, plain decimal text.
void appendRaw(std::string& out, float v) {
    if (!std::isfinite(v)) v = 0;
    out += generalSingle(static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0));
}

std::string transmissionLine(int k) {
    return "transmission " + g.C_Trans(k) + " monitor " + g.C_Monit(k) + " distance " + g.C_Dist(k) +
           " thickness " + g.C_Thick(k);
}

std::string normalisationLine(int sampleSlot) {
    const std::string type = g.nnormt == 1   ? "cell_by_cell_calibration"
                             : g.nnormt == 2 ? "line_column_calibration"
                                             : transmissionLine(sampleSlot);
    return "normalisation type " + type + " factor " +
           plainText(static_cast<float>(std::nearbyint(g.Fw * 1e4f) / 1e4f));
}

// Whether the file in slot s is a laboratory (ORN) file: the ORN reader keeps its 127-character header
// record as header text 10.
bool keepsOrnRecord(int16_t s) {
    return g.C_Cartit(9 * 25 + s).size() == 127;
}

// The header record fields of the file in slot s: its own laboratory header; none for a file of another
// format, which has no such header (the last ORN file read was another file).
FormatsState::OrnHeaderFields ornFieldsOf(int16_t s) {
    if (!keepsOrnRecord(s)) return {};
    FormatsState::OrnHeaderFields f = parseOrnHeader(g.C_Cartit(9 * 25 + s));
    // Counting time and monitor as the reader keeps them: the whole number's digits.
    for (std::string* text : {&f.countText, &f.monitorText}) {
        const auto v = strictNumber(*text);
        if (v && *v == std::floor(*v) && std::abs(*v) <= 2147483647.0)
            *text = plainText(static_cast<long long>(*v));
    }
    return f;
}

// The trailer of the laboratory file in slot s, which the ORN reader leaves as the last one read; none for a
// file of another format.
const std::string& ornTrailerOf(int16_t s) {
    static const std::string none;
    return keepsOrnRecord(s) ? g.ORNtrailer : none;
}

// A count or monitor text as a divisor: one that reads as 0 counts as 1.
double divisorOf(const std::string& text) {
    const double v = valText(text);
    return v == 0 ? 1.0 : v;
}

// The map of slot-ordered values written row by row, 8 fields a line (the last line holds the rest);
// with `errors` each pixel's error follows in a second block. `field` appends one number.
struct MapWriter {
    textio::TextWriter& out;
    int32_t nx, ny;
    template <class Field> void lines(Field field) {
        const int64_t n = static_cast<int64_t>(nx) * ny;
        std::string line;
        int64_t k = 0;
        for (int32_t r = 1; r <= ny; ++r) {
            for (int32_t c = 1; c <= nx; ++c) {
                field(line, (c - 1) * static_cast<long>(ny) + r);
                if (++k % 8 == 0 || k == n) {
                    out.printLine(line);
                    line.clear();
                }
            }
        }
    }
};

// The data slot written and the first index of its errors in SampleErr (0 when they are missing).
int16_t slotOf(int16_t s) {
    return s == 0 ? static_cast<int16_t>(g.Nbc + 1) : s;
}
long errorBase(int32_t file, int64_t n) {
    const int64_t first = static_cast<int64_t>(file - 1) * n + 1;
    return file >= 1 && first + n - 1 <= g.SampleErr.ubound() ? static_cast<long>(first) : 0;
}

bool mapFits() {
    return g.nx > 0 && g.ny > 0 && static_cast<int64_t>(g.nx) * g.ny <= g.buffer.size();
}

} // namespace

std::string SciFormat(float v) {
    std::string s;
    appendSci(s, v);
    return s;
}

int16_t FVwriteBerRaw() {
    textio::TextWriter* w = textio::writer(g.nfile);
    const int64_t n = static_cast<int64_t>(g.nx) * g.ny;
    const bool errors = g.calibrdat == "C";
    const int16_t slot = static_cast<int16_t>(g.Nbc + g.jfcur);
    const long base = errorBase(g.jfcur, n);
    if (w == nullptr || !mapFits() || g.jfcur < 1 || slot > 20 || (errors && base == 0)) {
        log("In FVwriteBerRaw  nothing written: file number " + plainText(g.nfile) +
            " jfcur=" + plainText(g.jfcur) + " nx=" + plainText(g.nx) + " ny=" + plainText(g.ny));
        return 1;
    }
    const FormatsState::OrnHeaderFields h = ornFieldsOf(slot);
    // The sum of the counts of the file written; once corrected, the map no longer holds them.
    double sum = g.sumCounts;
    if (!errors) {
        float s = 0;
        for (long i = 1; i <= n; ++i)
            if (std::isfinite(g.buffer(i))) s += g.buffer(i);
        sum = s;
    }
    const std::string date = g.cYear + "-" + g.cMonth + "-" + g.cDay;
    const std::string time = g.cHour + ":" + g.cMinute + ":" + g.cSecond;
    auto line = [w](const std::string& text) { w->printLine(text); };
    line("%File");
    line("Type=SANSDRaw");
    line("DataSize=" + plainText(n));
    line("Filename=" + g.nameFileBer_s);
    line("FileDate=" + date);
    line("FileTime=" + time);
    line("Instrument=Quillon at KWE, Velmora");
    for (const char* l : {"Owner=", "User=", "Telephone=-", "Fax=--", "Email=-"}) line(l);
    line("Title=" + h.title);
    line("FromDate=--"); // the start of the measurement is not known
    line("FromTime=::");
    line("ToDate=" + date);
    line("ToTime=" + time);
    line("%Sample");
    line("SampleName=" + h.sampleName);
    line("Environment=");
    const std::string* ieee[] = {&h.ieee1, &h.ieee2, &h.ieee3, &h.ieee4};
    for (int k = 0; k < 4; ++k)
        if (!ieee[k]->empty()) line("IEEE" + plainText(k + 1) + "=" + *ieee[k]);
    line("Position=");
    line("SamplePos=");
    line("Temperature=" + g.Ber_Temperature);
    line("%Setup");
    line("Lambda=" + plainText(g.Wav(slot)));
    g.BerSD = 0;
    line("Attenuator=0");
    line("SD=0");
    line("BeamstopX=" + h.ieee3);
    line("%Counter");
    line("Time=" + h.countText);
    for (int k = 1; k <= 4; ++k) line("Moni" + plainText(k) + "=" + h.monitorText);
    line("Sum=" + h.totalSum);
    line("Sum/Time=" + plainText(sum / divisorOf(h.countText)));
    for (int k = 1; k <= 4; ++k)
        line("Sum/Moni" + plainText(k) + "=" + plainText(sum / divisorOf(h.monitorText)));
    if (g.ORNtrailer.size() > 2) {
        line("%Comment");
        line(g.ORNtrailer.substr(2, g.ORNtrailer.size() - 3));
    }
    if (!h.x0.empty()) line("X0=" + h.x0);
    if (!h.y0.empty()) line("Y0=" + h.y0);
    if (!h.totalSum.empty()) line("total_sum=" + h.totalSum);
    line("%Counts");

    // A value that is not a number is written 0, and with errors marked as a pixel without data.
    MapWriter map{*w, g.nx, g.ny};
    map.lines([](std::string& out, long i) {
        appendRaw(out, g.buffer(i));
        out += ' ';
    });
    if (errors) {
        line("%TcarText");
        line(g.ORNtrailer);
        line("%Correction");
        line("reference file   " + g.sRefFile);
        line(transmissionLine(1));
        line("calibration file " + g.sCalFile);
        line(transmissionLine(2));
        line("background file  " + g.sBckFile);
        line(transmissionLine(3));
        line("sample file     " + g.sSampleFiles);
        line(transmissionLine(slot));
        line(normalisationLine(slot));
        line("%Error_bars");
        map.lines([base](std::string& out, long i) {
            const float e = g.SampleErr(base + i - 1);
            if (std::isfinite(g.buffer(i)) && std::isfinite(e))
                appendRaw(out, e);
            else
                out += kNoData.substr(1);
            out += ' ';
        });
    }
    return 0;
}

int16_t FVwriteBerHead(const std::string& path, int16_t s) {
    const int16_t slot = slotOf(s);
    textio::TextWriter w;
    if (slot < 1 || slot > 20 || !w.openOutput(path)) {
        log("In FVwriteBerHead  cannot write " + path);
        return 1;
    }
    const FormatsState::OrnHeaderFields h = ornFieldsOf(slot);
    auto line = [&w](const std::string& text) { w.printLine(text); };
    line("%File");
    line("Filename=" + g.Ber_Filename(0));
    line("FileDate=" + g.FileDate);
    line("FileTime=" + g.FileTime);
    line("FromDate=" + g.FromDate);
    line("FromTime=" + g.FromTime);
    line("ToDate=" + g.ToDate);
    line("ToTime=" + g.ToTime);
    line("Instrument=" + g.Ber_Instrument);
    line("Type=" + g.Ber_Type);
    line("DataSize=" + plainText(g.inxny));
    line("User=" + g.Ber_User);
    for (const char* l : {"Owner=", "Telephone=-", "Fax=--", "Email=-"}) line(l);
    line("Title=" + g.Ber_Title);
    line("%Sample");
    line("SampleName=" + g.Ber_SampleName);
    line("Position=" + g.Ber_Position);
    line("VerticalPosition=" + g.Ber_VerticalPosition);
    line("Temperature=" + g.Ber_Temperature);
    line("TempDev=" + g.Ber_TempDev);
    line("Temp1=" + g.Ber_Temp1);
    line("Temp2=" + g.Ber_Temp2);
    const std::string* ieee[] = {&g.Ber_IEEE1, &g.Ber_IEEE2, &g.Ber_IEEE3, &g.Ber_IEEE4,
                                 &g.Ber_IEEE5, &g.Ber_IEEE6, &g.Ber_IEEE7, &g.Ber_IEEE8};
    for (int k = 0; k < 8; ++k) line("IEEE" + plainText(k + 1) + "=" + *ieee[k]);
    line("SamplePos=");
    line("HV_beg=" + g.Ber_HV_beg);
    line("HV_end=" + g.Ber_HV_end);
    line("%Setup");
    line("Lambda=" + g.Ber_Lambda);
    line("LambdaC=" + g.Ber_LambdaC);
    line("Attenuator=" + g.Ber_Attenuator);
    // The header gives metres: the distance is kept in mm, whatever unit the batch form's box shows.
    const std::string sd = "SD=" + plainText(g.BerSD / 1000.0f);
    log("DISTANCE -> " + sd);
    line(sd);
    if (!h.x0.empty()) line("X0=" + h.x0);
    if (!h.y0.empty()) line("Y0=" + h.y0);
    if (!h.totalSum.empty()) line("total_sum=" + h.totalSum);
    line("%Counter");
    line("Time=" + g.Ber_Time);
    line("Moni1=" + g.Ber_Moni1);
    line("Moni2=" + g.Ber_Moni2);
    line("Moni3=" + h.monitorText);
    line("Moni4=" + h.monitorText);
    line("Sum=" + h.totalSum);
    const double count = divisorOf(h.countText), monitor = divisorOf(h.monitorText);
    if (count > 1) line("Sum/Time=" + plainText(g.sumCounts / count));
    if (!g.Ber_SumTime.empty()) line("Sum/Time=" + g.Ber_SumTime);
    if (monitor > 1) {
        line("Sum/Moni1=" + plainText(g.sumCounts / monitor));
        line("Sum/Moni2=" + plainText(g.sumCounts / monitor));
    }
    if (!g.Ber_SumMoni2.empty()) line("Sum/Moni2=" + g.Ber_SumMoni2);
    if (!g.Ber_SumMoni3.empty()) line("Sum/Moni3=" + g.Ber_SumMoni3);
    if (!g.Ber_Moni2Time.empty()) line("Moni2/Time=" + g.Ber_Moni2Time);
    line("%History");
    line("TotalSum=" + h.totalSum);
    line("TotalTime=" + g.Ber_Time);
    line("BeamcenterX=" + g.C_Centre(slot));
    line("BeamcenterY=" + g.C_Centre(slot + 20));
    line("RadialSteps=1");
    line("SectorRadiusStart=" + g.coordText(0));
    line("SectorRadiusEnd=" + g.coordText(1));
    line("SectorAngleStart=" + g.coordText(2));
    line("SectorAngleEnd=" + g.coordText(3));
    line("SectorSymmetry=" + g.symText);
    line("Sample=");
    line("%Files");
    line("%Sample_backgrd_transmission=" + g.C_Trans(1));
    line("%Sample_backgrd_files: " + g.sRefFile);
    line("%Calibration(water)_transmission=" + g.C_Trans(2));
    line("%Calibration(water)_files: " + g.sCalFile);
    line("%Water_backgrd_transmission=" + g.C_Trans(3));
    line("%Water_backgrd_files: " + g.sBckFile);
    line("%Cadmium_files: " + g.sCadFile);
    line("%Sample_transmission=" + g.C_Trans(slot));
    line("%Sample_files: " + g.sSampleFiles);
    line("%Comments");
    line(g.Ber_Comment);
    line("%Counts");
    return w.close() ? 0 : 1;
}

int16_t FVwriteBer3(const std::string& path, int16_t s) {
    log("In FVwriteBer3 starts");
    const int16_t slot = slotOf(s);
    g.inxny = g.nx * g.ny;
    const bool errors = g.calibrdat == "C";
    // The errors of the file written; when the data files were added, their sum is data file 1's.
    const int32_t file = g.imult == 3 || slot <= g.Nbc ? 1 : slot - g.Nbc;
    const long base = errorBase(file, g.inxny);
    if (!mapFits() || slot < 1 || slot > 20 || (errors && base == 0)) {
        log("In FVwriteBer3  nothing written: nx=" + plainText(g.nx) + " ny=" + plainText(g.ny) +
            " slot=" + plainText(slot));
        return 1;
    }
    if (FVwriteBerHead(path, slot) != 0) return 1;
    textio::TextWriter w;
    if (!w.openAppend(path)) return 1;
    if (g.calav == 0) g.calav = 1.0f;
    const float divisor = g.Wnorm == "on" ? g.calav : 1.0f;

    MapWriter map{w, g.nx, g.ny};
    map.lines([divisor](std::string& out, long i) { appendSci(out, g.buffer(i) / divisor); });
    if (errors) {
        w.printLine("%Errors");
        map.lines([divisor, base](std::string& out, long i) {
            const float e = g.SampleErr(base + i - 1) / divisor;
            if (!std::isfinite(g.buffer(i) / divisor) || !std::isfinite(e))
                out += kNoData;
            else
                appendSci(out, e < 0.000000001f ? 0.0f : e);
        });
        w.printLine("%TcarText");
        w.printLine(ornTrailerOf(slot));
        w.printLine("%Correction");
        w.printLine("reference files   " + g.sRefFile);
        w.printLine(transmissionLine(1));
        w.printLine("calibration files " + g.sCalFile);
        w.printLine(transmissionLine(2));
        w.printLine("background files  " + g.sBckFile);
        w.printLine(transmissionLine(3));
        w.printLine("cadmium files  " + g.sCadFile);
        w.printLine(transmissionLine(4));
        w.printLine("sample files     " + g.sSampleFiles);
        w.printLine(transmissionLine(slot));
        w.printLine(normalisationLine(slot));
    }
    return w.close() ? 0 : 1;
}
