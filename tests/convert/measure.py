"""Measures of a sound as numbers: the fundamental's frequency and level, THD+N,
and the spurs of a spectrum. numpy does the arithmetic."""

import numpy as np


def fundamental(samples, rate):
    """(frequency in Hz, level in dBFS) of the strongest sine: the peak of a
    Hann-windowed spectrum, refined by a parabola through the log magnitudes
    around it, then a least-squares fit of a sine at that frequency."""
    window = np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(samples * window))
    peak = int(np.argmax(spectrum[1:])) + 1
    a, b, c = np.log(spectrum[peak - 1:peak + 2] + 1e-30)
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    frequency = (peak + offset) * rate / len(samples)
    amplitude, _ = fit_sine(samples, rate, frequency)
    return frequency, 20 * np.log10(amplitude / np.sqrt(2))


def fit_sine(samples, rate, frequency):
    """(amplitude, residual) of the best sine (and offset) at `frequency`."""
    t = np.arange(len(samples)) / rate
    basis = np.column_stack([np.sin(2 * np.pi * frequency * t), np.cos(2 * np.pi * frequency * t),
                             np.ones(len(samples))])
    coefficients, *_ = np.linalg.lstsq(basis, samples, rcond=None)
    return np.hypot(coefficients[0], coefficients[1]), samples - basis @ coefficients


def thd_n(samples, rate, frequency):
    """Everything but the fundamental, against the fundamental, in dB."""
    amplitude, residual = fit_sine(samples, rate, frequency)
    return 10 * np.log10(np.mean(residual ** 2) / (amplitude ** 2 / 2))


def welch(samples, segment=4096):
    """Power spectrum averaged over half-overlapping Hann-windowed segments."""
    window = np.hanning(segment)
    starts = range(0, len(samples) - segment + 1, segment // 2)
    return np.mean([np.abs(np.fft.rfft(samples[s:s + segment] * window)) ** 2 for s in starts], axis=0)


def worst_spur(samples, rate, frequency, segment=4096):
    """How far the strongest harmonic (2nd to 7th) of `frequency` stands above
    the median of the spectrum, in dB."""
    power = welch(samples, segment)
    floor = np.median(power)
    harmonics = [int(round(k * frequency * segment / rate)) for k in range(2, 8) if k * frequency < rate / 2]
    return 10 * np.log10(max(power[h - 1:h + 2].max() for h in harmonics) / floor)
