#pragma once
// The step names of a serial run: what the step routines record through storeSeqStep and what the step
// player of the workspace window plays on each further file. Both sides take the names from here, so that
// every recorded step is one the player knows (the player compares them exactly, letter case included).

#include <string_view>

namespace seqstep {

// The next file of the run read and its map drawn.
inline constexpr std::string_view DrawMap = "DrawMap";
inline constexpr std::string_view Filter = "Filter";
inline constexpr std::string_view MAPparameters = "MAPparameters";
inline constexpr std::string_view GRAPHparameters = "GRAPHparameters";
inline constexpr std::string_view ProposeParam = "ProposeParam";
// The fit set-up read back into the fit form, then its table built.
inline constexpr std::string_view Fit = "Fit";
inline constexpr std::string_view FitOK = "FitOK";
inline constexpr std::string_view FitTest = "FitTest";
inline constexpr std::string_view Model = "Model";
inline constexpr std::string_view ModelBack = "ModelBack";
inline constexpr std::string_view FitContext = "FitContext";
inline constexpr std::string_view Capture = "Capture";
inline constexpr std::string_view StoreGroup = "Store_group";
// The regrouped curves stored under the suffix of the workspace window.
inline constexpr std::string_view StoreFile = "Store_file";
// Each loaded ORN data file written as a raw Berlin file (CconvertORNtoBer_f).
inline constexpr std::string_view StoreFileAsBer = "Store_file_as_Ber";
// The end of the steps of one file: capture, results row, next file.
inline constexpr std::string_view EndSeq = "EndSeq";

} // namespace seqstep
