/*
 * Takes the largest remaining entry as pivot, swaps its row onto the diagonal and clears its
 * column from the other rows, repeating each row step on the right-hand side. The inverse grows in
 * the matrix's own storage, so its columns need reordering at the end, while the solution is
 * already in order.
 */
#include <ZVGraphicsKit/Bezier/detail/ZVGaussJordanSolver.h>

#include <cmath>
#include <utility>
#include <vector>

int ZVGaussJordanSolver(double** matrix, double* vector, int n)
{
    if (n <= 0)
        return 1;
    std::vector<int> pivotCount(n, 0), pivotRow(n, 0), pivotColumn(n, 0);
    for (int pass = 0; pass < n; ++pass) {
        double largest = 0;
        int row = 0, column = 0;
        for (int j = 0; j < n; ++j) {
            if (pivotCount[j] == 1)
                continue;
            for (int k = 0; k < n; ++k) {
                if (pivotCount[k] == 0) {
                    // Not smaller: ties go to the later element.
                    if (std::fabs(matrix[j][k]) >= largest) {
                        largest = std::fabs(matrix[j][k]);
                        row = j;
                        column = k;
                    }
                } else if (pivotCount[k] > 1) {
                    // Reached only after a pass in which no entry compared, as with NaN, and
                    // column 0 was taken again.
                    return 0;
                }
            }
        }
        ++pivotCount[column];
        if (row != column) {
            for (int l = 0; l < n; ++l)
                std::swap(matrix[row][l], matrix[column][l]);
            std::swap(vector[row], vector[column]);
        }
        pivotRow[pass] = row;
        pivotColumn[pass] = column;
        const double pivot = matrix[column][column];
        if (pivot == 0)
            return 0;
        const double inverse = 1.0 / pivot;
        // Setting 1 before scaling leaves the inverse's entry here: a pivot of 4 becomes 0.25.
        matrix[column][column] = 1.0;
        for (int l = 0; l < n; ++l)
            matrix[column][l] *= inverse;
        vector[column] *= inverse;
        for (int other = 0; other < n; ++other) {
            if (other == column)
                continue;
            const double factor = matrix[other][column];
            // Zeroed after saving the factor, so factor 2 with pivot 4 leaves -0.5.
            matrix[other][column] = 0;
            for (int l = 0; l < n; ++l)
                matrix[other][l] -= matrix[column][l] * factor;
            vector[other] -= vector[column] * factor;
        }
    }
    // Row swaps of A are column swaps of its inverse, undone last first.
    for (int pass = n - 1; pass >= 0; --pass) {
        if (pivotRow[pass] != pivotColumn[pass])
            for (int k = 0; k < n; ++k)
                std::swap(matrix[k][pivotRow[pass]], matrix[k][pivotColumn[pass]]);
    }
    return 1;
}
