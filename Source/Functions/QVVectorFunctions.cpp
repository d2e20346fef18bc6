#include "Functions/QVVectorFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace quilvane {

namespace {

/// The sum of `term` over the pairs of elements of the first two parameters.
double SumOverPairs(const fmx::DataVect& parameters, auto term)
{
    const auto a = ParameterAsVectorDouble(parameters, 0);
    const auto b = ParameterAsVectorDouble(parameters, 1);
    return std::inner_product(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin(), 0.0, std::plus(), term);
}

} // namespace

fmx::errcode QV_VectorDotProduct(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] { SetResult(SumOverPairs(parameters, std::multiplies()), result); });
}

fmx::errcode QV_Vector_EuclideanDistance(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    const auto squared_difference = [](double a, double b) { return (a - b) * (a - b); };
    return Guarded([&] { SetResult(std::sqrt(SumOverPairs(parameters, squared_difference)), result); });
}

} // namespace quilvane
