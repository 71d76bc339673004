#pragma once

// Zeros of a real polynomial by the Jenkins-Traub three-stage method for real
// coefficients (RPOLY, ACM TOMS Algorithm 493).

// The largest degree rpoly accepts after leading zero coefficients and zeros at the
// origin have been taken off.
constexpr int ZVPolynomialMaxDegree = 49;

namespace ZVGraphicsKit {

// Finds the zeros of the polynomial whose degree + 1 coefficients `op` are given
// highest power first. The real and imaginary parts of the zeros go to `zeror` and
// `zeroi`, each with room for `degree` entries: zeros at the origin first, then the
// zeros in the order their factors are found.
//
// Returns the number of zeros written from index 0; fewer than the degree when the
// iteration does not converge, -1 when every coefficient is zero or the degree is
// above ZVPolynomialMaxDegree. Leading zero coefficients lower the degree.
//
// Callable from any thread at the same time: all work data lives in the call.
int rpoly(const double* op, int degree, double* zeror, double* zeroi);

}  // namespace ZVGraphicsKit
