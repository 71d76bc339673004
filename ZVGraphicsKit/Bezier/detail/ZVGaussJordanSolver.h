#pragma once

// Solves the square linear system A x = b by Gauss-Jordan elimination with full
// pivoting. `matrix` holds n row pointers and is reduced in place to A's inverse;
// `vector` holds b and receives x. Returns 1 on success, 0 for a singular matrix
// (both arrays are then partly reduced); n not above 0 returns 1 at once.
int ZVGaussJordanSolver(double** matrix, double* vector, int n);
