/*
 * Turns a fixed list of recipes into oscillator shape files. A recipe holds a function that yields
 * a spectrum, made either harmonic by harmonic or by sampling a formula over one cycle. Building
 * the list computes no spectrum; writeFactoryShapes later runs the functions one at a time, has
 * renderFrame turn each spectrum into samples and stops at the first file that isn't on disk
 * afterwards. renderFrame scales the peak to 1, so only the balance between harmonics matters in a
 * recipe, not their overall level.
 */
#include "FactoryShapes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "SpectrumShapes.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"

namespace factory {

namespace {

// Wraps a formula of phase so that its 16384 samples are taken when the recipe runs, not when the
// list is built. The lambda owns the formula because it outlives this call.
std::function<Spectrum()> ofShape(std::function<double(double)> shape)
{
    return [shape = std::move(shape)] { return spectrumOfShape(shape); };
}

Spectrum vowel(double v, double f0)
{
    double formants[3];
    vowelFormants(v, formants);
    return formantSpectrum(f0, formants, 90);
}

Spectrum organ(const std::vector<std::pair<int, double>>& partials)
{
    Spectrum spectrum = emptySpectrum();
    // Levels are relative and the phases all 0; a harmonic listed twice would have its levels
    // added.
    for (const auto& [harmonic, level] : partials)
        addHarmonic(spectrum, harmonic, level);
    return spectrum;
}

std::vector<ShapeRecipe> buildRecipes()
{
    // These arrays are locals, so the Bell recipe captures with [=], which copies both into a
    // lambda that runs after this function has returned. A capture by reference would dangle. Bell
    // passes their length, 6, by hand.
    const double kBellRatios[] = {1.0, 2.0, 2.4, 3.0, 4.5, 5.33};
    const double kBellLevels[] = {1.0, 0.6, 0.5, 0.4, 0.25, 0.2};
    std::vector<ShapeRecipe> r = {
        {"Basic", "Sine", [] { return sineSpectrum(); }},
        {"Basic", "Triangle", [] { return triangleSpectrum(); }},
        {"Basic", "Saw", [] { return sawSpectrum(); }},
        {"Basic", "Square", [] { return squareSpectrum(); }},
        {"Basic", "Pulse 25", ofShape([](double p) { return pulseShape(p, 0.25); })},
        {"Basic", "Pulse 10", ofShape([](double p) { return pulseShape(p, 0.1); })},
        {"Basic", "Ramp", ofShape([](double p) { return skewedTriangleShape(p, 0.999); })},
        {"Basic", "Trapezoid", ofShape([](double p) { return std::clamp(3.0 * skewedTriangleShape(p, 0.5), -1.0, 1.0); })},

        {"Analog", "Soft Saw", [] { return softened(sawSpectrum(), 12); }},
        {"Analog", "Soft Square", [] { return softened(squareSpectrum(), 10); }},
        {"Analog", "Warm Triangle", [] { return softened(triangleSpectrum(), 6); }},
        {"Analog", "Round Pulse", [] { return softened(spectrumOfShape([](double p) { return pulseShape(p, 0.3); }), 14); }},
        {"Analog", "Saturated Sine", ofShape([](double p) { return std::tanh(3.0 * std::sin(kTwoPi * p)); })},
        {"Analog", "Leaning Sine", ofShape([](double p) { return std::sin(kTwoPi * p) + 0.3 * std::sin(2 * kTwoPi * p); })},
        {"Analog", "Hollow", [] {
             Spectrum spectrum = emptySpectrum();
             // Odd harmonics fall as k^-1.5: harmonic 9 gets 1/27, where 1/k would give 1/9.
             for (int k = 1; k <= kMaxHarmonic; k += 2)
                 addHarmonic(spectrum, k, std::pow(double(k), -1.5));
             return spectrum;
         }},
        {"Analog", "Bright Saw", [] {
             Spectrum spectrum = sawSpectrum();
             // The gain grows with the harmonic: about 1.02 at the first, 1.25 at 128 and 1.5 at
             // 512.
             for (size_t k = 1; k < spectrum.size(); ++k)
                 spectrum[k] *= 1.0 + 0.5 * std::sqrt(double(k) / kMaxHarmonic);
             return spectrum;
         }},

        {"Digital", "FM 1-2", ofShape([](double p) { return phaseModulatedShape(p, 1, 2, 2.5); })},
        {"Digital", "FM 1-3", ofShape([](double p) { return phaseModulatedShape(p, 1, 3, 3.0); })},
        {"Digital", "FM 1-1 Hard", ofShape([](double p) { return phaseModulatedShape(p, 1, 1, 6.0); })},
        {"Digital", "Ring 1-5", ofShape([](double p) { return std::sin(kTwoPi * p) * std::sin(5 * kTwoPi * p); })},
        {"Digital", "Sync 2.5", ofShape([](double p) { return syncedSawShape(p, 2.5); })},
        {"Digital", "Sync 4.3", ofShape([](double p) { return syncedSawShape(p, 4.3); })},
        {"Digital", "Stepped Sine", ofShape([](double p) { return std::round(3.0 * std::sin(kTwoPi * p)) / 3.0; })},
        {"Digital", "Rectified Sine", ofShape([](double p) { return std::fabs(std::sin(kTwoPi * p)) - 0.6366; })},

        {"Additive", "Vowel A", [] { return vowel(0, 110); }},
        {"Additive", "Vowel E", [] { return vowel(1, 110); }},
        {"Additive", "Vowel I", [] { return vowel(2, 110); }},
        {"Additive", "Vowel O", [] { return vowel(3, 110); }},
        {"Additive", "Vowel U", [] { return vowel(4, 110); }},
        {"Additive", "Organ Full", [] { return organ({{1, 1}, {2, 0.8}, {3, 0.6}, {4, 0.5}, {6, 0.4}, {8, 0.4}}); }},
        {"Additive", "Organ Flute", [] { return organ({{1, 1}, {2, 0.3}, {4, 0.15}}); }},
        {"Additive", "Bell", [=] { return partialSpectrum(5, kBellRatios, kBellLevels, 6, 0.0, 0.0); }},
    };
    return r;
}

}  // namespace

const std::vector<ShapeRecipe>& factoryShapeRecipes()
{
    static const std::vector<ShapeRecipe> recipes = buildRecipes();
    return recipes;
}

bool writeFactoryShapes(const std::string& root, std::string& error)
{
    for (const ShapeRecipe& recipe : factoryShapeRecipes()) {
        const std::filesystem::path folder = std::filesystem::path(root) / "shapes" / recipe.group;
        std::error_code failed;
        // The error_code form reports a failure without throwing; a folder that can't be made then
        // shows up below as a missing file.
        std::filesystem::create_directories(folder, failed);
        const std::vector<float> frame = renderFrame(recipe.spectrum());
        sample_tune_t shape;
        shape.assign(frame.data(), int(frame.size()));
        const std::string path = (folder / (std::string(recipe.name) + ".wt")).string();
        writeWavetableFile(shape, path.c_str());
        if (!std::filesystem::is_regular_file(path, failed)) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace factory
